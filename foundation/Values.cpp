/*
 * Converts settings values to and from text and copies them between objects. Every integer write
 * ends in Clamp, so the value stays in its range. Assign copies content by value within one kind
 * and through text across kinds, and CopyFrom also takes the default.
 */
#include "foundation/Values.h"

aClInt::aClInt(int32_t value_, int32_t minimum_, int32_t maximum_)
    : value(0), defaultValue(0), minimum(minimum_), maximum(maximum_) {
  // For example, aClInt(250, 80, 200) starts with value and default 200.
  value = defaultValue = Clamp(value_);
}

void aClInt::SetText(aStrd text) {
  if (text.EqualsNoCase("off") || text.EqualsNoCase("false")) {
    SetInt(0);
  } else if (text.EqualsNoCase("on") || text.EqualsNoCase("true")) {
    SetInt(1);
  } else {
    aScanString scan(text);
    SetInt(scan.ReadInt(value));
  }
}

void aClInt::Assign(const aClValue* other) {
  // The number still passes this object's range: 150 assigned into 80..120 gives 120.
  if (const aClInt* i = dynamic_cast<const aClInt*>(other)) {
    SetInt(i->value);
  } else {
    aClValue::Assign(other);
  }
}

void aClInt::CopyFrom(const aClValue* other) {
  if (!other) return;
  if (const aClInt* i = dynamic_cast<const aClInt*>(other)) {
    value = i->value;
    defaultValue = i->defaultValue;
    minimum = i->minimum;
    maximum = i->maximum;
    return;
  }
  // With the range opened fully, the default text is parsed and kept before the current text. The
  // reverse order would leave the default as the value.
  minimum = INT32_MIN;
  maximum = INT32_MAX;
  SetText(other->DefaultText());
  defaultValue = value;
  SetText(other->Text());
}

void aClString::CopyFrom(const aClValue* other) {
  // Skipping self keeps text from being assigned from a view of its own storage.
  if (!other || other == this) return;
  text.Assign(other->Text());
  defaultText.Assign(other->DefaultText());
}

aClArray::aClArray(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10,
                   int a11, int a12, int a13, int a14, int a15, int a16)
    : items(20) {
  int all[16] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
  // A kNoValue argument is skipped wherever it stands: aClArray(1, kNoValue, 3) holds 1 and 3.
  for (int v : all)
    if (v != kNoValue) items.Append(v);
}

aStrd aClArray::Text() const {
  aString work(80, 80);
  for (int32_t i = 0; i < items.length; i++) {
    aStrd item = IntText(items[i], 0);
    // Counts the blank before each later item. The first item that would pass kSize - 1 ends the
    // text, even if later items are shorter.
    if (work.length + (i > 0 ? 1 : 0) + item.length > TempRing::kSize - 1) break;
    if (i > 0) work.Append(' ');
    work.Append(item);
  }
  return TempCopy(work.View());
}

void aClArray::SetText(aStrd text) {
  aScanString scan(text);
  for (int32_t i = 0;; i++) {
    // Words are runs of bytes above 32. Anything else separates them: a tab or a byte above
    // 127 would otherwise hold the scan in place for ever.
    while (scan.pos < scan.length && static_cast<signed char>(scan.data[scan.pos]) <= 32)
      scan.pos++;
    if (scan.Remaining() <= 0) break;
    if (i < items.length) {
      items[i] = scan.ReadInt(items[i]);
    } else if (items.Append(scan.ReadInt(0)) < 0) {
      break;
    }
    scan.SkipWord();
  }
}

void aClArray::Assign(const aClValue* other) {
  // Without this check, Clear would empty the source before Insert copies from it.
  if (other == this) return;
  if (const aClArray* a = dynamic_cast<const aClArray*>(other)) {
    items.Clear();
    items.Insert(0, a->items.data, a->items.length);
  } else {
    aClValue::Assign(other);
  }
}
