// Where the program's content is: the folder `--content` names, else one found relative to
// the program's own executable, so that a build tree or an install can be moved.
#pragma once

#include <string>

// `--content` when given; else "<dir of the executable>/content" (the build tree links it
// there), else "<dir of the executable>/<installed relative path>" (the install rule puts it
// there). Empty, with `error`, when none holds the content.
std::string FindContent(const std::string& override, std::string& error);
