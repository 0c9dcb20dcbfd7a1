/*
 * Checks that marking a moment counts it by name and calls the listeners, and that a reset clears
 * the counts.
 */
#include "EngineTestFixture.h"

#include "engine/core/Moments.h"

using namespace engine;

TEST_F(EngineTest, MomentsAreCountedAndHeardUntilTheListenerLeaves) {
    std::vector<std::string> heard;
    int id = 0;
    id = Moments::AddListener([&](std::string_view name) {
        heard.emplace_back(name);
        if (name == "menu") Moments::RemoveListener(id);  // a listener may leave while it is called
    });
    Moments::Mark("loading");
    Moments::Mark("menu");
    // The listener left during the previous mark, so this one goes unheard but still raises the
    // count to 2.
    Moments::Mark("menu");
    EXPECT_EQ(heard, (std::vector<std::string>{"loading", "menu"}));
    EXPECT_EQ(Moments::Count("menu"), 2);
    EXPECT_EQ(Moments::Count("settings"), 0);
    Moments::Reset();
    EXPECT_EQ(Moments::Count("menu"), 0);
}
