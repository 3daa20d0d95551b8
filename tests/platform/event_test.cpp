#include <thread>

#include <gtest/gtest.h>

#include "platform/event.h"

using namespace fotorake;

using namespace std::chrono_literals;

TEST(Event, AutoResetReleasesOneWaitAndFallsBack)
{
    Event event(Event::Reset::Auto);
    event.Set();
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_FALSE(event.WaitFor(10ms));
}

TEST(Event, ManualResetStaysSignalledUntilCleared)
{
    Event event(Event::Reset::Manual);
    event.Set();
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Clear();
    EXPECT_FALSE(event.WaitFor(5ms));
}

TEST(Event, WaitWakesWhenAnotherThreadSets)
{
    Event event;
    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            event.Set();
        });
    EXPECT_TRUE(event.WaitFor(5s));
    setter.join();
}

TEST(Event, WaitAnyReturnsLowestSignalledIndexOrTimesOut)
{
    Event stop(Event::Reset::Manual);
    Event work;
    Event* events[] = {&stop, &work};
    EXPECT_EQ(Event::WaitAny(events, 5ms), -1);
    work.Set();
    EXPECT_EQ(Event::WaitAny(events, 0ms), 1);
    EXPECT_FALSE(work.IsSet());
    stop.Set();
    work.Set();
    EXPECT_EQ(Event::WaitAny(events, 0ms), 0);
    EXPECT_TRUE(work.IsSet());

    Event late;
    Event* one[] = {&late};
    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(20ms);
            late.Set();
        });
    EXPECT_EQ(Event::WaitAny(one, 5s), 0);
    setter.join();
}
