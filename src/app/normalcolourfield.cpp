/*
 * Checks the text at each change, marks the field when it is no number, and otherwise stores the
 * value and announces it through ColourChosen.
 */
#include "normalcolourfield.h"

#include <optional>
#include <string>

#include "core/base/integertext.h"

// The default text is set before the connection is made, so building the field emits nothing.
NormalColourField::NormalColourField(QWidget* parent) : QLineEdit(QString::number(kDefaultColour), parent) {
    connect(this, &QLineEdit::textChanged, this, &NormalColourField::TakeText);
}

void NormalColourField::RequireNumber() const { (void)velmora::StrToInt(text().toStdString()); }

void NormalColourField::TakeText() {
    const std::string typed = text().toStdString();
    const std::optional<std::int32_t> value = velmora::TryStrToInt(typed);
    // Marking comes before colour_ changes, so the tooltip names the colour still in use.
    Mark(value.has_value());
    if (!value) return;
    if (velmora::IsNumeric(typed) && *value > 255) {
        // Typing 300 sets 255, and the nested call stores and emits it; returning here keeps 300
        // from being announced.
        setText(QStringLiteral("255"));  // comes back here once more
        return;
    }
    colour_ = *value;
    emit ColourChosen(colour_);
}

void NormalColourField::Mark(bool valid) {
    if (valid) {
        setStyleSheet(QString());
        setToolTip(QString());
        if (std::exchange(marked_, false)) emit MarkChanged({});
        return;
    }
    setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }"));
    const QString why = QStringLiteral("'%1' is not a whole number: frames are drawn with the normal color %2 until it is one.")
                            .arg(text())
                            .arg(colour_);
    setToolTip(why);
    marked_ = true;
    emit MarkChanged(why);
}
