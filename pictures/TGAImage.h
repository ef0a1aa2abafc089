#pragma once
// The TGA picture class the picture framework loads "tga" files with.
#include "platform/graphics/Graphics.h"

class TTGAImage : public TBitmap {
public:
    const char* ClassName() const override { return "TTGAImage"; }
    // Raises EInvalidGraphic when the file is no TGA picture we can decode
    // or is empty, so the caller shows its error picture, not a blank one.
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
};

// Registers TTGAImage for "tga"; called from the programs' start-up.
void RegisterTGAImage();
