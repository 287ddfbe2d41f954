/*
 * Stores each icon as a copy of its whole file bytes, numbered by position from zero.
 */
#include "platform/vcl/ImgList.h"

#include "platform/streaming/TypInfo.h"

#include "platform/vcl/Graphics.h"

namespace qv {

QV_CLASS_IMPL(TCustomImageList, TComponent)
QV_CLASS_IMPL(TImageList, TCustomImageList)

int TCustomImageList::AddIcon(const TIcon& icon) {
    if (icon.Empty()) throw EInvalidGraphic("Cannot add an empty icon to an image list");
    images_.push_back(icon.Data());
    return Count() - 1;
}

void TCustomImageList::Delete(int index) {
    // An index out of range is ignored. Later images move down by one, so indexes kept elsewhere
    // may then name another image.
    if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}


QV_PUBLISHED(TImageList) {
    p.Field("Height", &TImageList::Height).Def(16);
    p.Field("Width", &TImageList::Width).Def(16);
    p.Creatable();
}

}  // namespace qv
