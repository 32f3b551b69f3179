#pragma once
// The program file's version strings. This system's program file carries no version
// block of its own, so the block is made once at start from the build's version numbers,
// under one translation, and looked up as the original resource is.
#include <QString>

// Makes the block: "FileVersion" and "ProductVersion" are file_version, "ProductName"
// and "InternalName" "Velorand"; an empty file_version leaves no block.
void LoadVersionBlock(const QString& file_version);
void FreeVersionBlock();
// The string's value under the block's first translation; empty when the block or the
// string is missing.
QString GetVersionValue(const QString& name);

// The splash label: the version text with "Build " before its build number
// ("4.1 313" -> "4.1 Build 313"); a text without a blank is returned unchanged.
QString VersionLabelText(const QString& version_text);
