// The field of the normal colour frames are drawn with ("Normal color (r,g,b)"). Its
// text need not be a number while the user types: the frames keep the last whole number
// it held, and the field is marked, with the reason in its tooltip, until it holds one
// again. A number above 255 becomes 255.
#pragma once

#include <QLineEdit>
#include <cstdint>

class NormalColourField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr std::int32_t kDefaultColour = 235;

    explicit NormalColourField(QWidget* parent = nullptr);

    // The colour the frames are drawn with: the text's value, or the last one it had.
    std::int32_t Colour() const { return colour_; }
    // Raises velmora::Error (BadValue) while the text is no whole number: a whole export
    // is not written with a colour the field does not show.
    void RequireNumber() const;

signals:
    // The text is a whole number again, or another one.
    void ColourChosen(std::int32_t colour);
    // Why the frames keep the last colour (empty once the text is a number again).
    void MarkChanged(const QString& why);

private:
    void TakeText();
    void Mark(bool valid);

    std::int32_t colour_ = kDefaultColour;
    bool marked_ = false;
};
