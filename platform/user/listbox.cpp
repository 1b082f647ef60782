// List box messages: single and multiple selection, sorted insertion without regard to case.
#include "platform/user/window_table.h"

#include <algorithm>
#include <strings.h>

namespace tolvex {
namespace {

// Item texts handed out by LB_GETTEXT stop here: the callers' buffers hold 256 bytes.
constexpr int kLongestItemOut = 255;

bool Multiple(const Window& box) {
    return (box.style & LBS_MULTIPLESEL) != 0;
}

bool ValidIndex(const Window& box, int index) {
    return index >= 0 && index < static_cast<int>(box.items.size());
}

// After every item that sorts the same or before, so equal texts keep their order.
int SortedPosition(const Window& box, const char* text) {
    // The binary search needs the items already in order without regard to case. It stops at the
    // first item that sorts after the text: with "Alpha", "beta" and "Gamma", adding "BETA" gives
    // 2, just behind "beta".
    auto after = std::upper_bound(box.items.begin(), box.items.end(), text,
                                  [](const char* wanted, const ListItem& item) {
                                      return strcasecmp(wanted, item.text.c_str()) < 0;
                                  });
    return static_cast<int>(after - box.items.begin());
}

// An index outside 0 to the item count means the end, so -1 appends. The count itself is accepted
// too, and a null text goes in as an empty one. Selection lives in the items, so a selected item
// keeps it when an insertion moves it down.
LRESULT Insert(Window& box, int index, LPARAM lParam) {
    auto* text = static_cast<const char*>(ParamPointer(lParam));
    if (!text)
        text = "";
    if (index < 0 || index > static_cast<int>(box.items.size()))
        index = static_cast<int>(box.items.size());
    box.items.insert(box.items.begin() + index, ListItem{text, false});
    return index;
}

// An index that matches no item, such as -1, clears the whole selection.
void SelectOnly(Window& box, int index) {
    for (int i = 0; i < static_cast<int>(box.items.size()); ++i)
        box.items[i].selected = i == index;
}

LRESULT SetSel(Window& box, bool select, int index) {
    // Index -1 means every item. A single-selection box refuses to select them all but lets them
    // all be cleared.
    if (index == -1) {
        if (!Multiple(box) && select)
            return LB_ERR;
        for (ListItem& item : box.items)
            item.selected = select;
        return 0;
    }
    if (!ValidIndex(box, index))
        return LB_ERR;
    // Selecting in a single-selection box has to clear the others, or two items would be selected
    // at once; deselecting touches just the one item.
    if (!Multiple(box) && select)
        SelectOnly(box, index);
    else
        box.items[index].selected = select;
    return 0;
}

// With several items selected the lowest index is returned.
LRESULT CurSel(const Window& box) {
    for (int i = 0; i < static_cast<int>(box.items.size()); ++i)
        if (box.items[i].selected)
            return i;
    return LB_ERR;
}

LRESULT GetText(const Window& box, int index, LPARAM lParam) {
    if (!ValidIndex(box, index))
        return LB_ERR;
    auto* buffer = static_cast<char*>(ParamPointer(lParam));
    if (!buffer)
        return LB_ERR;
    // The count passed includes the terminating zero, so 256 lets 255 characters through and a
    // text of 300 is cut.
    return CopyOut(box.items[index].text, buffer, kLongestItemOut + 1);
}

LRESULT Dispatch(Window& box, UINT message, int index, LPARAM lParam) {
    switch (message) {
    case LB_ADDSTRING: {
        auto* text = static_cast<const char*>(ParamPointer(lParam));
        // The null check is needed here as well as in Insert, because the text is compared before
        // Insert sees it. Without LBS_SORT the -1 makes Insert append.
        int at = (box.style & LBS_SORT) ? SortedPosition(box, text ? text : "") : -1;
        return Insert(box, at, lParam);
    }
    case LB_INSERTSTRING: return Insert(box, index, lParam);
    case LB_DELETESTRING:
        if (!ValidIndex(box, index))
            return LB_ERR;
        box.items.erase(box.items.begin() + index);
        return static_cast<LRESULT>(box.items.size());
    case LB_RESETCONTENT: box.items.clear(); return 0;
    // Here wParam is the select flag and lParam the item, the reverse of what the name index
    // suggests.
    case LB_SETSEL: return SetSel(box, index != 0, static_cast<int>(lParam));
    case LB_SETCURSEL:
        if (Multiple(box))
            return LB_ERR;
        // An index out of range, -1 included, still clears the selection, although the result is
        // then LB_ERR.
        SelectOnly(box, ValidIndex(box, index) ? index : -1);
        return ValidIndex(box, index) ? index : LB_ERR;
    case LB_GETSEL: return ValidIndex(box, index) ? box.items[index].selected : LB_ERR;
    case LB_GETCURSEL: return CurSel(box);
    case LB_GETTEXT: return GetText(box, index, lParam);
    case LB_GETTEXTLEN:
        return ValidIndex(box, index) ? static_cast<LRESULT>(box.items[index].text.size()) : LB_ERR;
    case LB_GETCOUNT: return static_cast<LRESULT>(box.items.size());
    default: return 0;
    }
}

// Must stay in step with Dispatch: a message that alters the items but is not listed here would
// leave the display showing the old list.
bool Changes(UINT message) {
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETSEL:
    case LB_SETCURSEL: return true;
    default: return false;
    }
}

} // namespace

LRESULT ListBoxMessage(Window& box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Index parameters are 16-bit words, where 0xFFFF stands for -1.
    int index = static_cast<int16_t>(wParam);
    LRESULT result = Dispatch(box, message, index, lParam);
    // Told after Dispatch, so that the display finds the new state; a refused change is reported
    // as well.
    if (Changes(message))
        NotifyChanged(box.handle);
    return result;
}

} // namespace tolvex
