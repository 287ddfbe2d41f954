// Image lists: numbered images (icons) shared by menus, actions and tool bars.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace qv {

class TIcon;

class TCustomImageList : public TComponent {
    QV_CLASS(TCustomImageList)
public:
    explicit TCustomImageList(TComponent* owner = nullptr) : TComponent(owner) {}
    int Width = 16, Height = 16;
    int Count() const { return int(images_.size()); }
    // Adds a copy of the icon's image; returns its index.
    int AddIcon(const TIcon& icon);
    // The stored image bytes (an icon file) of image index.
    const std::string& ImageData(int index) const { return images_.at(size_t(index)); }
    void Delete(int index);
    void Clear() { images_.clear(); }

private:
    std::vector<std::string> images_;
};

class TImageList : public TCustomImageList {
    QV_CLASS(TImageList)
public:
    using TCustomImageList::TCustomImageList;
};

}  // namespace qv
