// Parts of a job run once each, on the helpers too, and a failure is the lowest part's.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/workshare.h"

namespace velmora {
namespace {

TEST(WorkShare, HelpersTakePartsOfTheJobAndEveryPartRunsOnce) {
    WorkShare share;
    const HelpingThreads helpers(share, 2);
    std::mutex mutex;
    std::condition_variable arrived;
    std::multiset<std::size_t> ran;
    std::set<std::thread::id> threads;
    share.Run(40, [&](std::size_t i) {
        std::unique_lock lock(mutex);
        ran.insert(i);
        threads.insert(std::this_thread::get_id());
        // The first parts wait for a second thread: they cannot all run on the caller.
        if (i < 2) arrived.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() >= 2; });
        arrived.notify_all();
    });
    EXPECT_GE(threads.size(), 2u);
    ASSERT_EQ(ran.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(ran.count(i), 1u) << i;
}

TEST(WorkShare, ThrowsTheLowestFailingPartAndStartsNoneAfterAFailure) {
    for (const std::size_t helpers : {0u, 3u}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        WorkShare share;
        const HelpingThreads running(share, helpers);
        std::mutex mutex;
        std::set<std::size_t> ran;
        std::string thrown;
        try {
            share.Run(64, [&](std::size_t i) {
                {
                    const std::lock_guard lock(mutex);
                    ran.insert(i);
                }
                if (i == 5 || i == 9) throw std::runtime_error("part " + std::to_string(i));
            });
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, "part 5");
        EXPECT_LT(ran.size(), 64u);
        if (helpers == 0) {
            EXPECT_EQ(ran.size(), 6u);
        }
        // The share still runs later jobs whole.
        std::size_t later = 0;
        share.Run(3, [&](std::size_t) {
            const std::lock_guard lock(mutex);
            ++later;
        });
        EXPECT_EQ(later, 3u);
    }
}

}  // namespace
}  // namespace velmora
