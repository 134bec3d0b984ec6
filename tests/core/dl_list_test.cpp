/*
 * Checks an owning linked list and the string helpers beside it. Tests hand heap-allocated nodes
 * to a list, walk it in both directions, and rely on the list to delete what is still linked; a
 * node taken out with unlink() is the test's to delete. Destructors log to a shared vector, which
 * shows the order of destruction.
 */
#include "core/dl_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each item_c destroyed in these tests adds its name here, so a test that reads it clears it
// first.
std::vector<std::string> destroyed;

class item_c : public virtual_dl_item_c<item_c> {
public:
    explicit item_c(const char* name) : virtual_dl_item_c(name) {}
    ~item_c() override { destroyed.emplace_back(name.c_str()); }
};

std::vector<std::string> names_forward(const dl_list_c<item_c>& list)
{
    std::vector<std::string> names;
    for (const item_c& item : list)
        names.emplace_back(item.name.c_str());
    return names;
}

std::vector<std::string> names_backward(const dl_list_c<item_c>& list)
{
    std::vector<std::string> names;
    for (const item_c* item = list.last(); item; item = item->prev())
        names.emplace_back(item->name.c_str());
    return names;
}

using names_t = std::vector<std::string>;

}  // namespace

TEST(dl_list, unlinks_any_node_and_keeps_both_directions_whole)
{
    // First, middle and last node each touch different links: the list's head, two neighbours, or
    // its tail.
    for (const char* gone : {"a", "b", "c"}) {
        dl_list_c<item_c> list;
        for (const char* name : {"a", "b", "c"})
            list.append(new item_c(name));
        item_c* node = list.find(gone);
        list.unlink(node);
        EXPECT_EQ(node->prev(), nullptr);
        EXPECT_EQ(node->next(), nullptr);
        delete node;
        EXPECT_EQ(list.count(), 2);
        names_t rest = names_forward(list);
        EXPECT_EQ(names_backward(list), names_t(rest.rbegin(), rest.rend())) << "unlinked " << gone;
        EXPECT_EQ(std::find(rest.begin(), rest.end(), gone), rest.end());
    }
    dl_list_c<item_c> list;
    item_c* only = new item_c("only");
    list.append(only);
    list.unlink(only);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.count(), 0);
    list.append(only);  // a node unlinked from a list may join one again
    EXPECT_EQ(list.first(), only);
}

TEST(dl_list, finds_the_first_name_in_order_ignoring_letter_case)
{
    dl_list_c<item_c> list;
    item_c* first = new item_c("Scene1");
    item_c* second = new item_c("SCENE1");
    list.append(first);
    list.append(second);
    EXPECT_EQ(list.find("scene1"), first);
    // A prefix of a name, or a name with more after it, is no match.
    EXPECT_EQ(list.find("Scene"), nullptr);
    EXPECT_EQ(list.find("Scene12"), nullptr);
    list.unlink(first);
    delete first;
    EXPECT_EQ(list.find("scene1"), second);
}

TEST(dl_list, destroys_its_nodes_last_first)
{
    destroyed.clear();
    {
        dl_list_c<item_c> list;
        for (const char* name : {"a", "b", "c"})
            list.append(new item_c(name));
    }
    EXPECT_EQ(destroyed, (names_t{"c", "b", "a"}));
}

TEST(string_c, owns_a_copy_and_compares_ascii_letters_only)
{
    char text[] = "Intro";
    const string_c copy(text);
    text[0] = 'X';
    EXPECT_STREQ(copy.c_str(), "Intro");
    EXPECT_STREQ(string_c(nullptr).c_str(), "");
    EXPECT_TRUE(string_c(nullptr).empty());

    // The pairs of brackets and of signs, and the last bytes of the two UTF-8 letters, each differ
    // by 0x20, as upper and lower case ASCII letters do, so folding by that bit alone would
    // wrongly match them. Null does not equal the empty string on either side.
    struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"AddObject", "addOBJECT", true},
        {"", "", true},
        {"a", "ab", false},
        {"ab", "a", false},
        {"[", "{", false},
        {"@", "`", false},
        {"\xC3\x89", "\xC3\xA9", false},
        {nullptr, "", false},
        {"", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(equal_nocase(c.a, c.b), c.equal) << (c.a ? c.a : "(none)") << " / " << (c.b ? c.b : "(none)");
}
