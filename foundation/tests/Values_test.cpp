/*
 * Checks aFlags and the aClValue kinds: aClInt, a clamped integer with a default; aClString; and
 * aClArray, a list of integers. Each kind reads and writes a text form, and Assign and CopyFrom
 * move values between kinds. A value of another kind passes through its text.
 */
#include "foundation/Values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testing/Text.h"

namespace {

using mrvtest::Str;

// The bit number is taken modulo 32, so 38 sets bit 6.
TEST(Flags, SetTestClearUseTheLowFiveBits) {
  aFlags f;
  f.Set(3);
  f.Set(32 + 6);  // bit 6
  EXPECT_TRUE(f.Test(3));
  EXPECT_TRUE(f.Test(6));
  EXPECT_FALSE(f.Test(4));
  EXPECT_EQ((1u << 3) | (1u << 6), f.bits);
  f.Clear(3);
  EXPECT_EQ(1u << 6, f.bits);
}

// TRUE and On give 1, and off and False give 0, in any case. Numbers clamp into [0, 10], and a
// number followed by other bytes is used. Empty, "-" or a non-number keeps the previous value, and
// overflow clamps first to INT32_MAX, then to 10.
TEST(ClInt, TextsAndClamping) {
  struct {
    const char* text;
    int32_t before, want;
  } cases[] = {
      {"25", 3, 10}, {"TRUE", 3, 1}, {"off", 3, 0},          {"False", 3, 0},
      {"On", 0, 1},  {"abc", 4, 4},  {"-3", 4, 0},           {"7x", 0, 7},
      {"", 6, 6},    {"-", 6, 6},    {"99999999999", 0, 10},
  };
  for (auto& c : cases) {
    aClInt v(c.before, 0, 10);
    v.SetText(c.text);
    EXPECT_EQ(c.want, v.value) << c.text;
  }
  // The constructor clamps 50 to 10, and the default takes the clamped value.
  aClInt v(50, 0, 10);
  EXPECT_EQ(10, v.value);
  EXPECT_EQ(10, v.defaultValue);
  v.SetInt(3);
  EXPECT_EQ("3", Str(v.Text()));
  EXPECT_EQ("10", Str(v.DefaultText()));
  v.Reset();
  EXPECT_EQ(10, v.value);
  aClInt full;
  full.SetText("-2147483648");
  EXPECT_EQ(INT32_MIN, full.value);
}

// Assign keeps the target's own range, while CopyFrom takes the source's value, range and default.
// From an aClString, CopyFrom takes the full int range and parses the default from the default
// text.
TEST(ClInt, AssignAndCopyFrom) {
  aClInt a(5, 0, 100), b(300, 0, 1000);
  a.Assign(&b);  // from an integer: SetInt, clamped to a's own range
  EXPECT_EQ(100, a.value);
  aClString s("42");
  s.SetText("17");
  a.Assign(&s);  // from another kind: through the text
  EXPECT_EQ(17, a.value);

  aClInt c;
  c.CopyFrom(&b);
  EXPECT_EQ(300, c.value);
  EXPECT_EQ(1000, c.maximum);
  EXPECT_EQ(300, c.defaultValue);
  aClInt d(1, 0, 5);
  d.CopyFrom(&s);  // full range, default from the default text, value from the text
  EXPECT_EQ(INT32_MAX, d.maximum);
  EXPECT_EQ(INT32_MIN, d.minimum);
  EXPECT_EQ(42, d.defaultValue);
  EXPECT_EQ(17, d.value);
}

TEST(ClString, TextsAssignCopy) {
  aClString s("dflt");
  EXPECT_EQ("dflt", Str(s.Text()));
  s.SetText("now");
  EXPECT_EQ("now", Str(s.Text()));
  s.Reset();
  EXPECT_EQ("dflt", Str(s.Text()));
  s.SetText(std::string(45, 'x').c_str());
  EXPECT_EQ(60, s.text.capacity);
  // The source text is the target's own buffer, which must survive being written over.
  s.Assign(&s);  // its own text, across its own buffer
  EXPECT_EQ(std::string(45, 'x'), Str(s.Text()));

  aClInt i(12, 0, 99);
  aClString t;
  t.CopyFrom(&i);
  EXPECT_EQ("12", Str(t.Text()));
  EXPECT_EQ("12", Str(t.DefaultText()));
  // NewEmpty returns a new heap object of the same kind, which the caller deletes.
  aClValue* e = t.NewEmpty();
  EXPECT_EQ(0, e->Text().length);
  EXPECT_NE(nullptr, dynamic_cast<aClString*>(e));
  delete e;
}

TEST(ClArray, TextAtAndSetText) {
  // At answers 0 outside the items.
  aClArray a(3, 1, 2);
  EXPECT_EQ(3, a.items.length);
  EXPECT_EQ("3 1 2", Str(a.Text()));
  EXPECT_EQ("3 1 2", Str(a.DefaultText()));
  EXPECT_EQ(0, a.At(5));
  EXPECT_EQ(0, a.At(-1));

  // Words replace items from the first on, and items past the text's words are kept. A non-number
  // word keeps the item it falls on, and one past the end adds 0 ("a b c d"). Bytes after a number
  // are skipped ("5x -4"), tabs separate words, and 0xE9 before "5" does not stop the 5.
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"7 x", "7 1 2"},
      {"", "3 1 2"},
      {"   ", "3 1 2"},
      {"  9  8 ", "9 8 2"},
      {"1 2 3 4 5", "1 2 3 4 5"},
      {"5x -4", "5 -4 2"},
      {"1\t2", "1 2 2"},
      {"\xE9"
       "5 6",
       "5 6 2"},
      {"a b c d", "3 1 2 0"},
  };
  for (auto& c : cases) {
    aClArray v(3, 1, 2);
    v.SetText(c.text);
    EXPECT_EQ(c.want, Str(v.Text())) << c.text;
  }
  // kNoValue items are left out of the text.
  aClArray none(aClArray::kNoValue, 4, aClArray::kNoValue, 5);
  EXPECT_EQ("4 5", Str(none.Text()));
  EXPECT_EQ(0, aClArray().Text().length);
}

TEST(ClArray, TenThousandNumbers) {
  std::string text;
  for (int i = 0; i < 10000; i++) text += std::to_string(i * 7 - 3000) + " ";
  aClArray a;
  a.SetText(aStrd(text.c_str(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(10000, a.items.length);
  EXPECT_EQ(-3000, a.At(0));
  EXPECT_EQ(9999 * 7 - 3000, a.At(9999));
  // The text form holds whole items only and stays within the ring's longest text.
  aStrd t = a.Text();
  EXPECT_LE(t.length, 9999);
  EXPECT_EQ(text.substr(0, t.length), Str(t));
  EXPECT_EQ(' ', text[t.length]);

  aClArray b(1);
  b.Assign(&a);
  EXPECT_EQ(10000, b.items.length);
  b.Assign(&b);
  EXPECT_EQ(10000, b.items.length);
  aClString s("8 9");
  // From another kind the value passes through the text, so "8 9" replaces the first two items and
  // the rest stay.
  b.Assign(&s);  // another kind: through the text, the array never shrinks
  EXPECT_EQ(8, b.At(0));
  EXPECT_EQ(10000, b.items.length);
}

}  // namespace
