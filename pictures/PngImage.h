#pragma once
// PNG pictures through libpng: a shared store of decoded pixels and the
// picture class the framework uses for ".png" files.
#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

class TPngImage;

// Lets go of one reference when the holder goes.
struct TPngImageReleaser {
    void operator()(TPngImage* image) const;
};
using TPngImageRef = std::unique_ptr<TPngImage, TPngImageReleaser>;

// Decoded pixels, shared by reference count between pictures. Every file is
// decoded to 8-bit red, green, blue (3 bytes) or red, green, blue, alpha
// (4 bytes) with the alpha inverted: 0 opaque, 255 fully transparent.
class TPngImage {
public:
    // A new store with RefCount 1, empty.
    static TPngImageRef Create();
    TPngImage(const TPngImage&) = delete;
    TPngImage& operator=(const TPngImage&) = delete;

    int BitDepth = 0;
    int BytesPerPixel = 0;
    int ColorType = 0;
    int Height = 0;
    int Width = 0;
    std::uint8_t* Pixels() { return FPixels.empty() ? nullptr : FPixels.data(); }
    const std::uint8_t* Pixels() const { return FPixels.empty() ? nullptr : FPixels.data(); }
    const std::vector<std::uint8_t*>& Rows() const { return FRows; }
    int RefCount() const { return FRefCount; }
    // Stores alive in the process (tests watch for leaks with it).
    static int Instances();

    TPngImage* AddRef();
    // Frees the object when the last holder lets go.
    void Release();

    // Sizes the buffers for Width × Height × BytesPerPixel (zeroed); raises
    // EOutOfMemory beyond the memory cap.
    void AllocateBuffers();

    // Raises Exception "Error Opening File <name>!" or "Error Reading File!",
    // and EOutOfMemory for a picture beyond the memory cap. The old pixels
    // stay when the file cannot be decoded.
    void LoadFromFile(const QString& fileName);
    // Decodes from a stream that is already open (fuzzing, memory streams).
    void LoadFromStdio(std::FILE* stream);
    // Raises "Error Opening File <name>!" or "Error Writing File!"; the old
    // file stays when writing fails.
    void SaveToFile(const QString& fileName) const;
    // Draws at the picture's own size at rect's top-left corner, blending
    // transparent pixels over what the canvas shows there.
    void Draw(TCanvas& canvas, const QRect& rect) const;

private:
    TPngImage();
    ~TPngImage();
    std::vector<std::uint8_t> FPixels;
    std::vector<std::uint8_t*> FRows;
    int FRefCount = 1;
};

class TPngGraphic : public TGraphic {
public:
    TPngGraphic();
    TPngGraphic(const TPngGraphic& other);
    TPngGraphic& operator=(const TPngGraphic&) = delete;
    ~TPngGraphic() override;

    const char* ClassName() const override { return "TPngGraphic"; }
    int Width() const override { return Image ? Image->Width : 0; }
    int Height() const override { return Image ? Image->Height : 0; }
    bool Empty() const override { return Image == nullptr; }
    void Draw(TCanvas& canvas, const QRect& rect) override;
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    // Shares the source's pixels; an empty source empties this picture.
    void Assign(const TGraphic& source) override;
    std::unique_ptr<TGraphic> Clone() const override;

    // Refused: the picture's size comes from its file only, and it has no
    // clipboard form.
    [[noreturn]] void SetWidth(int width);
    [[noreturn]] void SetHeight(int height);
    [[noreturn]] void LoadFromClipboardFormat();
    [[noreturn]] void SaveToClipboardFormat() const;

    // The shared pixels, or null while the picture is empty.
    TPngImageRef Image;
};

// Registers TPngGraphic for ".png" ("Portable Network Graphics"). Called once
// from each program's start-up.
void RegisterPngGraphic();
