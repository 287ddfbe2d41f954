/*
 * Removes one image from the list by position; an index out of range does nothing.
 */
#include "platform/ImgList.h"

namespace qv {

QV_CLASS_IMPL(TCustomImageList, TComponent)
QV_CLASS_IMPL(TImageList, TCustomImageList)

void TCustomImageList::Delete(int index) {
    if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}

}  // namespace qv
