#include "core/render/texture.h"

TClassId TTexture::ClassId() { return reinterpret_cast<TClassId>(&TTexture::ClassId); }

TString TTexture::GetClassName() const { return "TTexture"; }

bool TTexture::IsKindOf(TClassId id) const { return id == ClassId() || TAsset::IsKindOf(id); }
