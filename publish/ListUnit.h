#pragma once
// A small doubly linked list that owns its items; the HTML writer keeps its
// stack of open blocks in one.
#include <memory>

namespace ListUnit {

class TListItem {
public:
    TListItem() = default;
    TListItem(const TListItem&) = default;
    TListItem& operator=(const TListItem&) = default;
    virtual ~TListItem() = default;

    TListItem* Prev = nullptr;
    TListItem* Next = nullptr;

    // Copies the links of source.
    virtual void Assign(const TListItem& source);
    // A new plain item, whatever the class of this one, with this one's links.
    virtual std::unique_ptr<TListItem> Clone() const;
};

class TList {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    virtual ~TList();

    TListItem* First = nullptr;
    TListItem* Last = nullptr;
    int Count = 0;

    // Appends after Last; the list owns the item from now on.
    void Add(std::unique_ptr<TListItem> item);
    // Unlinks an item of this list and hands it back; nothing for nullptr.
    std::unique_ptr<TListItem> Remove(TListItem* item);
    // Unlinks and frees an item of this list; nothing for nullptr.
    void Delete(TListItem* item);
    void Clear();
    // Clear, then the clone of each item of source in order.
    virtual void Assign(const TList& source);
};

}  // namespace ListUnit
