/*
 * Checks named marks: each one adds to the count kept for its name and is passed by name to the
 * listeners. Both tests record what is heard and compare the whole sequence, so order matters as
 * well as delivery. Listeners and counts are reached without an instance, so each test takes its
 * listeners off and calls Reset before it ends.
 */
#include "EngineTestFixture.h"

#include "engine/core/Moments.h"

using namespace engine;

TEST_F(EngineTest, MomentsAreCountedAndHeardUntilTheListenerLeaves) {
    std::vector<std::string> heard;
    int id = 0;
    // The lambda captures id by reference, so it removes the value assigned once AddListener has
    // returned.
    id = Moments::AddListener([&](std::string_view name) {
        heard.emplace_back(name);
        if (name == "menu") Moments::RemoveListener(id);  // a listener may leave while it is called
    });
    Moments::Mark("loading");
    Moments::Mark("menu");
    Moments::Mark("menu");
    EXPECT_EQ(heard, (std::vector<std::string>{"loading", "menu"}));
    EXPECT_EQ(Moments::Count("menu"), 2);
    EXPECT_EQ(Moments::Count("settings"), 0);
    Moments::Reset();
    EXPECT_EQ(Moments::Count("menu"), 0);
}

TEST_F(EngineTest, AMarkCallsTheListenersStillListeningAndNewOnesFromTheNextMark) {
    std::vector<std::string> heard;
    int first = 0, second = 0, added = 0;
    first = Moments::AddListener([&](std::string_view name) {
        heard.push_back("first:" + std::string(name));
        if (name == "menu") {
            Moments::RemoveListener(second);  // another listener leaves before its turn
            added = Moments::AddListener([&](std::string_view n) { heard.push_back("added:" + std::string(n)); });
        }
        // Delivery of the nested mark finishes before the outer one reaches its next listener, so
        // added:nested comes before added:run.
        if (name == "run") Moments::Mark("nested");  // a mark from inside a mark
    });
    second = Moments::AddListener([&](std::string_view name) { heard.push_back("second:" + std::string(name)); });
    Moments::Mark("loading");
    Moments::Mark("menu");
    Moments::Mark("run");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:loading", "second:loading", "first:menu", "first:run",
                                               "first:nested", "added:nested", "added:run"}));
    EXPECT_EQ(Moments::Count("nested"), 1);
    Moments::RemoveListener(first);
    Moments::RemoveListener(added);
    Moments::Reset();
}
