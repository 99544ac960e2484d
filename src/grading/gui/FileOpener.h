#pragma once

#include <QString>
#include <functional>

namespace korvo::grading {

// Opens a file the user has just written with the desktop's default program for it (the spreadsheet or
// word processor). Tests install their own function.
class FileOpener
{
public:
    using Function = std::function<void(const QString& path)>;
    static void open(const QString& path);
    // Installs a function; an empty one restores the desktop's handler.
    static void install(Function function);
};

} // namespace korvo::grading
