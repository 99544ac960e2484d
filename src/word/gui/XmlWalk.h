#pragma once

// The walker belongs to the document engine, whose text and web-copy writers use it too; the editor's
// files include it under this name.
#include "word/XmlWalk.h"
