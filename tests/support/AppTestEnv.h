// A scratch data folder for a window test: the program's paths, its private settings file
// and its autostart folder all inside `dir`, never the user's own.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "core/Globals.h"

inline void UseScratchDataFolder(const QTemporaryDir &dir)
{
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    qputenv("HORALUNE_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    InitPaths(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Data")));
}
