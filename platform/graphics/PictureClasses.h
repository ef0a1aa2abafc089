#pragma once
// Registers the layer's JPEG, icon and metafile picture classes with the
// picture framework (called from RegisterPlatformGraphics()).
void RegisterPlatformPictureClasses();
