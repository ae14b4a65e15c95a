// The model's owning list: stable references, insertion order, deep copies, freed items.
#include "cte/model/collection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cte::model {
namespace {

// Counts live instances, so the tests see what the collection frees.
struct Counted {
    // Shared by all instances, since the collection creates and destroys them itself and the tests
    // have no other view of that.
    static inline int alive = 0;
    Counted() { ++alive; }
    Counted(const Counted& other) : text(other.text) { ++alive; }
    // Assignment copies the text but creates no instance, so the count must not change here.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
    std::string text;
};

class CollectionTest : public ::testing::Test {
  protected:
    // The counter is static and outlives a test, so it is reset here. TearDown runs after the test
    // body has destroyed its local lists, and a count other than 0 there means a leaked or doubly
    // destroyed item.
    void SetUp() override { Counted::alive = 0; }
    void TearDown() override { EXPECT_EQ(Counted::alive, 0); }
};

TEST_F(CollectionTest, ReferencesStayValidWhileTheListGrowsAndShrinks) {
    Collection<Counted> list;
    // handed[i] keeps the address given out for item i, to be compared with where the list finds
    // that item later.
    std::vector<Counted*> handed;
    for (int i = 0; i < 1000; ++i) {  // enough to move a contiguous buffer many times
        Counted& item = list.Add();
        item.text = std::to_string(i);
        handed.push_back(&item);
    }
    list.Delete(0);
    // Deleting index 0 moved the rest down by one. After this second deletion index 500 holds item
    // 502 and the last index, 997, holds item 999.
    list.Delete(500);  // the item that was added as 501
    ASSERT_EQ(list.Count(), 998u);
    EXPECT_EQ(&list[0], handed[1]);
    EXPECT_EQ(handed[999]->text, "999");
    EXPECT_EQ(&list[997], handed[999]);
    EXPECT_EQ(list[500].text, "502");
}

TEST_F(CollectionTest, ItemsKeepInsertionOrderAndStartAtDefaults) {
    Collection<Counted> list;
    for (const char* text : {"a", "b", "c"}) {
        list.Add().text = text;
    }
    std::string seen;
    for (const Counted& item : list) {
        seen += item.text;
    }
    EXPECT_EQ(seen, "abc");
    // An item added after filled ones must start empty, without text carried over from its
    // predecessors.
    EXPECT_EQ(list.Add().text, "");
}

TEST_F(CollectionTest, ClearAndDeleteFreeTheItems) {
    Collection<Counted> list;
    for (int i = 0; i < 5; ++i) {
        list.Add();
    }
    EXPECT_EQ(Counted::alive, 5);
    list.Delete(2);
    EXPECT_EQ(Counted::alive, 4);
    list.Clear();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(list.Count(), 0u);
    list.Add();  // still usable; freed by the destructor (checked in TearDown)
}

TEST_F(CollectionTest, CopiesAreDeepAndIndependent) {
    Collection<Counted> original;
    original.Add().text = "kept";
    Collection<Counted> copy = original;
    copy[0].text = "changed";
    copy.Add();
    EXPECT_EQ(original[0].text, "kept");
    EXPECT_EQ(original.Count(), 1u);
    original = copy;
    EXPECT_EQ(original[0].text, "changed");
    EXPECT_NE(&original[0], &copy[0]);
    // Two items in each list: the assignment must also release the single item that original held
    // before, or the count would be 5.
    EXPECT_EQ(Counted::alive, 4);
}

TEST_F(CollectionTest, AnIndexPastTheEndIsRefused) {
    Collection<Counted> list;
    EXPECT_THROW(list[0], std::out_of_range);
    list.Add();
    EXPECT_THROW(list[1], std::out_of_range);
    // With one item, index 1 equals the count and is already out of range. The refused deletion
    // must leave the list as it was, hence the count of 1 below.
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
}  // namespace cte::model
