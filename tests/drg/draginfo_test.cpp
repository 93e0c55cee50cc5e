// Drag information blocks: layout, lookups that refuse what the layer did not
// allocate, items, type lists, and freeing with the item names.
#include <cstddef>

#include <gtest/gtest.h>

#include "drg/string_handles.h"
#include "pmdrg.h"

namespace {

// Allocates drag information blocks, fills their items in place or through DrgSetDragitem, and
// checks what the lookups return. A block is one piece of memory, the header followed at once by
// the items, and DrgQueryDragitemPtr returns pointers into it, so these end with the block.
// Freeing also deletes the string handles that the items hold, which is checked by comparing live
// handle counts before and after. Type matching needs no block and works on a single DRAGITEM kept
// by its own fixture.
TEST(Draginfo, block_holds_header_and_items) {
  PDRAGINFO p = DrgAllocDraginfo(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cditem, 3);
  EXPECT_EQ(p->cbDragitem, sizeof(DRAGITEM));
  EXPECT_EQ(p->cbDraginfo, sizeof(DRAGINFO) + 3 * sizeof(DRAGITEM));
  EXPECT_TRUE(DrgAccessDraginfo(p));
  EXPECT_EQ(DrgQueryDragitemCount(p), 3u);

  auto* base = reinterpret_cast<std::byte*>(p);
  for (ULONG i = 0; i < 3; ++i) {
    PDRAGITEM item = DrgQueryDragitemPtr(p, i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<std::byte*>(item), base + sizeof(DRAGINFO) + i * sizeof(DRAGITEM));
    EXPECT_EQ(item->hstrType, NULLHANDLE) << "items start empty";
  }
  EXPECT_EQ(DrgQueryDragitemPtr(p, 3), nullptr);
  // The largest index plus one wraps to 0 in 32 bits, so a range check written as index + 1 <=
  // count would let it through.
  EXPECT_EQ(DrgQueryDragitemPtr(p, 0xFFFFFFFFu), nullptr);
  EXPECT_TRUE(DrgFreeDraginfo(p));
}

// The item count has to fit sixteen bits: 0x10000 cut to that size would read as 0. 0xFFFF is the
// largest count accepted, and its last index is 0xFFFE.
TEST(Draginfo, counts_outside_sixteen_bits_or_zero_are_refused) {
  EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
  EXPECT_EQ(DrgAllocDraginfo(0x10000), nullptr);
  EXPECT_EQ(DrgAllocDraginfo(0xFFFFFFFFu), nullptr);
  PDRAGINFO p = DrgAllocDraginfo(0xFFFF);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(DrgQueryDragitemPtr(p, 0xFFFE), nullptr);
  DrgFreeDraginfo(p);
}

// A block the layer did not make, or one already freed, is refused by every
// call; the stack copy has plausible contents, so only a lookup of the
// pointer itself can tell.
TEST(Draginfo, unknown_blocks_are_refused) {
  PDRAGINFO real = DrgAllocDraginfo(1);
  DRAGINFO copy = *real;
  PDRAGINFO freed = DrgAllocDraginfo(2);
  ASSERT_TRUE(DrgFreeDraginfo(freed));

  // real stays allocated during the loop, so the copy differs from a live block in nothing but its
  // address. For freed, the last call in the body is a second free, which must return FALSE.
  for (PDRAGINFO p : {&copy, freed, static_cast<PDRAGINFO>(nullptr)}) {
    EXPECT_FALSE(DrgAccessDraginfo(p));
    EXPECT_EQ(DrgQueryDragitemPtr(p, 0), nullptr);
    EXPECT_EQ(DrgQueryDragitemCount(p), 0u);
    DRAGITEM item{};
    EXPECT_FALSE(DrgSetDragitem(p, &item, sizeof item, 0));
    EXPECT_FALSE(DrgFreeDraginfo(p));
  }
  DrgFreeDraginfo(real);
}

// cditem can be written by anyone who holds the block, so the usable count is the smaller of it
// and the number allocated: 500 on a block of two still gives 2, and lowering it to 1 hides the
// second item.
TEST(Draginfo, raised_cditem_does_not_reach_past_the_block) {
  PDRAGINFO p = DrgAllocDraginfo(2);
  p->cditem = 500;
  EXPECT_EQ(DrgQueryDragitemCount(p), 2u);
  EXPECT_EQ(DrgQueryDragitemPtr(p, 2), nullptr);
  p->cditem = 1;
  EXPECT_EQ(DrgQueryDragitemCount(p), 1u);
  EXPECT_EQ(DrgQueryDragitemPtr(p, 1), nullptr);
  DrgFreeDraginfo(p);
}

TEST(Draginfo, set_dragitem_copies_in_range) {
  PDRAGINFO p = DrgAllocDraginfo(2);
  DRAGITEM item{};
  item.ulItemID = 77;
  item.cxOffset = -4;
  item.fsControl = DC_OPEN;
  EXPECT_TRUE(DrgSetDragitem(p, &item, sizeof item, 1));
  item.ulItemID = 0;  // a copy, not a reference
  EXPECT_EQ(DrgQueryDragitemPtr(p, 1)->ulItemID, 77u);
  EXPECT_EQ(DrgQueryDragitemPtr(p, 1)->cxOffset, -4);
  EXPECT_EQ(DrgQueryDragitemPtr(p, 0)->ulItemID, 0u);

  // Each of these calls breaks one condition alone: index 2 in a block of two, a size one byte
  // short, and no item to copy from.
  EXPECT_FALSE(DrgSetDragitem(p, &item, sizeof item, 2));
  EXPECT_FALSE(DrgSetDragitem(p, &item, sizeof item - 1, 0));
  EXPECT_FALSE(DrgSetDragitem(p, nullptr, sizeof item, 0));
  DrgFreeDraginfo(p);
}

TEST(Draginfo, free_deletes_the_names_its_items_hold) {
  size_t before = pm::live_string_handle_count();
  PDRAGINFO p = DrgAllocDraginfo(2);
  PDRAGITEM a = DrgQueryDragitemPtr(p, 0);
  a->hstrType = DrgAddStrHandle("Bitmap");
  a->hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
  a->hstrContainerName = DrgAddStrHandle("/dials/");
  a->hstrSourceName = DrgAddStrHandle("a.bmp");
  a->hstrTargetName = a->hstrSourceName;  // shared between fields
  PDRAGITEM b = DrgQueryDragitemPtr(p, 1);
  b->hstrType = a->hstrType;  // and between items
  // Kept outside the block, since a points into memory that the free below gives back.
  HSTR type = a->hstrType;
  // Six fields are set but only four handles were made, because the source name and the type are
  // each used twice. The free must cope with meeting a handle again.
  EXPECT_EQ(pm::live_string_handle_count(), before + 4);

  // A handle made after the shared one must survive the free untouched.
  HSTR bystander = DrgAddStrHandle("keep");
  EXPECT_TRUE(DrgFreeDraginfo(p));
  // The one handle left over the starting count is the bystander.
  EXPECT_EQ(pm::live_string_handle_count(), before + 1);
  EXPECT_EQ(DrgQueryStrNameLen(type), 0u);
  EXPECT_EQ(DrgQueryStrNameLen(bystander), 4u);
  DrgDeleteStrHandle(bystander);
}

// Holds one item whose type handle a test may replace. TearDown deletes whichever handle is in
// place at the end, so a test deletes the old one before it stores another.
class Verify_type : public ::testing::Test {
 protected:
  void TearDown() override { DrgDeleteStrHandle(item.hstrType); }
  DRAGITEM item{};
};

// The item's type string is a list split at commas, and blanks around an entry or around the type
// asked for do not count. An empty type matches nothing, not even the empty entry that a trailing
// comma leaves.
TEST_F(Verify_type, matches_one_entry_of_the_list_exactly) {
  struct Case {
    const char* list;
    const char* type;
    bool match;
  } cases[] = {
      {"Bitmap", "Bitmap", true},
      {"Bitmap,Unknown", "Bitmap", true},
      {"Bitmap,Unknown", "Unknown", true},
      {"Unknown,Bitmap", "Bitmap", true},
      {"Plain Text, Bitmap", "Bitmap", true},  // PM writes a blank after the comma
      {"  Bitmap  ,Unknown", "Bitmap", true},
      {"Unknown", "Bitmap", false},
      {"bitmap", "Bitmap", false},  // case counts
      {"Bitmap", "bitmap", false},
      {"Bitmaps", "Bitmap", false},  // whole entries only
      {"Bit", "Bitmap", false},
      {"Plain Text", "Plain", false},  // a blank inside an entry is part of it
      {"Plain Text", "Plain Text", true},
      {"Bitmap,", "", false},
      {",", "", false},
      {"", "", false},
      {"", "Bitmap", false},
      {"Bitmap", " Bitmap ", true},
  };
  for (const Case& c : cases) {
    // On the first row the handle is still NULLHANDLE, which the delete just refuses; later it is
    // the handle of the row before.
    DrgDeleteStrHandle(item.hstrType);
    item.hstrType = DrgAddStrHandle(c.list);
    EXPECT_EQ(DrgVerifyType(&item, c.type), c.match ? TRUE : FALSE)
        << "list \"" << c.list << "\" type \"" << c.type << "\"";
  }
}

TEST_F(Verify_type, refuses_missing_item_type_or_name) {
  item.hstrType = DrgAddStrHandle("Bitmap");
  EXPECT_FALSE(DrgVerifyType(nullptr, "Bitmap"));
  EXPECT_FALSE(DrgVerifyType(&item, nullptr));
  EXPECT_FALSE(DrgVerifyType(&item, ""));
  DRAGITEM no_type{};
  EXPECT_FALSE(DrgVerifyType(&no_type, "Bitmap"));
  // A stale handle is not NULLHANDLE, so a test for null alone would miss it; it has to be looked
  // up and found gone.
  DRAGITEM stale{};
  stale.hstrType = DrgAddStrHandle("Bitmap");
  DrgDeleteStrHandle(stale.hstrType);
  EXPECT_FALSE(DrgVerifyType(&stale, "Bitmap"));
}

}  // namespace
