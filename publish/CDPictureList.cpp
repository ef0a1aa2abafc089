/*
 * Decides which lines a mode takes in; counting relies on the same test, and a mode outside the
 * three selects nothing.
 */
#include "publish/CDPictureList.h"

bool TCDPictureList::Selected(int index, int mode) const {
    switch (mode) {
    case pmAll: return true;
    case pmChecked: return Checked(index);
    case pmUnchecked: return !Checked(index);
    default: return false;
    }
}

int TCDPictureList::CountPictures(int mode) const {
    if (mode == pmAll) return Count();
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (Selected(i, mode)) ++count;
    return count;
}
