/*
 * Keeps items in a chain linked both ways and owns them through raw pointers. Add takes the
 * pointer out of its unique_ptr, Remove puts it back into one, and Delete, Clear and the
 * destructor free items by dropping what Remove returns.
 */
#include "publish/ListUnit.h"

namespace ListUnit {

void TListItem::Assign(const TListItem& source) {
    Prev = source.Prev;
    Next = source.Next;
}

std::unique_ptr<TListItem> TListItem::Clone() const {
    auto item = std::make_unique<TListItem>();
    item->Assign(*this);
    return item;
}

TList::~TList() { Clear(); }

void TList::Add(std::unique_ptr<TListItem> item) {
    if (!item) return;
    TListItem* const added = item.release();
    added->Prev = Last;
    added->Next = nullptr;
    if (Last)
        Last->Next = added;
    else
        First = added;
    Last = added;
    ++Count;
}

std::unique_ptr<TListItem> TList::Remove(TListItem* item) {
    if (!item) return nullptr;
    if (item->Prev)
        item->Prev->Next = item->Next;
    else
        First = item->Next;
    if (item->Next)
        item->Next->Prev = item->Prev;
    else
        Last = item->Prev;
    item->Prev = nullptr;
    item->Next = nullptr;
    --Count;
    return std::unique_ptr<TListItem>(item);
}

void TList::Delete(TListItem* item) { Remove(item); }

void TList::Clear() {
    // Counts down its own n, since each Delete lowers Count and moves First on.
    for (int n = Count; n > 0 && First; --n) Delete(First);
}

void TList::Assign(const TList& source) {
    if (&source == this) return;
    Clear();
    // A clone still carries links into source; Add overwrites both before the item joins this
    // list.
    for (const TListItem* item = source.First; item; item = item->Next) Add(item->Clone());
}

}  // namespace ListUnit
