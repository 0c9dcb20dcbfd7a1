#include "engine/core/ListenerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using engine::ListenerList;

TEST(ListenerList, CallsInOrderAndRemovesByHandleOnly) {
    ListenerList<int> list;
    std::vector<std::string> calls;
    const int a = list.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const int b = list.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(list.AddListener({}), 0);  // an empty function is not a listener
    EXPECT_TRUE(list.Invoke(5));
    EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b5"}));

    list.RemoveListener(a);
    list.RemoveListener(a);   // twice: nothing more
    list.RemoveListener(0);   // no listener
    list.RemoveListener(99);  // never handed out
    const int c = list.AddListener([&](int) { calls.push_back("c"); });
    EXPECT_NE(c, a);  // handles are not reused, so a stale one never removes a newcomer
    EXPECT_EQ(list.ListenerCount(), 2);
    calls.clear();
    list.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b1", "c"}));
}

// The rules while a raise is in progress, each as a listener would meet it.
TEST(ListenerList, ChangesDuringARaise) {
    struct Case {
        const char* name;
        // Listener "first" does this to the list; the others only record their calls.
        void (*change)(ListenerList<>& list, std::vector<std::string>& calls, int firstHandle, int secondHandle);
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    };
    const Case cases[] = {
        {"added during a raise waits for the next one",
         [](ListenerList<>& l, std::vector<std::string>& calls, int, int) {
             l.AddListener([&calls] { calls.push_back("added"); });
         },
         {"first", "second"},
         {"first", "second", "added"}},
        {"removed during a raise is not called later in it",
         [](ListenerList<>& l, std::vector<std::string>&, int, int second) { l.RemoveListener(second); },
         {"first"},
         {"first"}},
        {"a listener may remove itself",
         [](ListenerList<>& l, std::vector<std::string>&, int first, int) { l.RemoveListener(first); },
         {"first", "second"},
         {"second"}},
        {"remove all during a raise",
         [](ListenerList<>& l, std::vector<std::string>&, int, int) { l.RemoveAllListeners(); },
         {"first"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListenerList<> list;
        std::vector<std::string> calls;
        int first = 0, second = 0;
        bool changed = false;
        first = list.AddListener([&] {
            calls.push_back("first");
            if (!changed) {
                changed = true;
                c.change(list, calls, first, second);
            }
        });
        second = list.AddListener([&] { calls.push_back("second"); });
        EXPECT_TRUE(list.Invoke());
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls, c.secondRaise);
        EXPECT_EQ(list.ListenerCount(), static_cast<int>(c.secondRaise.size()));
    }
}

TEST(ListenerList, NestedRaiseSeesRemovalsOfTheInnerOne) {
    ListenerList<> list;
    std::vector<std::string> calls;
    int depth = 0;
    int third = 0;
    list.AddListener([&] {
        calls.push_back("outer" + std::to_string(depth));
        if (depth++ == 0) list.Invoke();  // raises again from inside
    });
    list.AddListener([&] {
        calls.push_back("remover" + std::to_string(depth));
        list.RemoveListener(third);
    });
    third = list.AddListener([&] { calls.push_back("third"); });
    list.Invoke();
    // The inner raise removed "third"; the outer one, which had not reached it yet, skips it too.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1", "remover2", "remover2"}));
    EXPECT_EQ(list.ListenerCount(), 2);
}

TEST(ListenerList, ListenerDestroyingTheListEndsTheRaise) {
    auto list = std::make_unique<ListenerList<>>();
    int later = 0;
    list->AddListener([&] { list.reset(); });
    list->AddListener([&] { ++later; });
    ListenerList<>* raw = list.get();
    EXPECT_FALSE(raw->Invoke());  // under the sanitizers: nothing touched after the destroy
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(later, 0);
}

TEST(ListenerList, ThrowingListenerLeavesTheListUsable) {
    ListenerList<> list;
    int calls = 0;
    int thrower = 0;
    thrower = list.AddListener([&] {
        list.RemoveListener(thrower);
        throw std::runtime_error("boom");
    });
    list.AddListener([&] { ++calls; });
    EXPECT_THROW(list.Invoke(), std::runtime_error);
    EXPECT_EQ(calls, 0);
    // The raise ended with the exception: the removal took effect and later changes are immediate.
    EXPECT_EQ(list.ListenerCount(), 1);
    list.Invoke();
    EXPECT_EQ(calls, 1);
    list.AddListener([&] { calls += 10; });
    list.Invoke();
    EXPECT_EQ(calls, 12);
}
