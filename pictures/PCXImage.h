#pragma once
// The PCX picture class the picture framework loads "pcx" files with.
#include "platform/graphics/Graphics.h"

class TPCXImage : public TBitmap {
public:
    const char* ClassName() const override { return "TPCXImage"; }
    // Raises EInvalidGraphic when the file is no PCX picture we can decode
    // or is empty, so the caller shows its error picture, not a blank one.
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    std::unique_ptr<TGraphic> Clone() const override;
};

// Registers TPCXImage for "pcx"; called from the programs' start-up.
void RegisterPCXImage();
