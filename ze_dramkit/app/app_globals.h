#pragma once

#include <QString>

// Compiled-in values of the program; paths are relative to the working directory.
inline const QString window_title_g = QStringLiteral("Zenkora Dramkit V1.01");
inline const QString logo_file_g = QStringLiteral("resource/image/logo.icon");
inline const QString logo_file_ubuntu_g = QStringLiteral("resource/image/logo.icon");
inline const QString logo_file_windows_g = QStringLiteral("resource/image/logo.icon");
inline const QString zenkora_logo_file_g = QStringLiteral("resource/image/zenkora_logo.png");
