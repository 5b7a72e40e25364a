#pragma once
// A web or mail address the user chose (Visit Website, the about box's
// links) opens with the desktop's opener; when nothing opens it (no browser,
// no mail program, no opener at all) a box says so and shows the address.

#include <string>

class QWidget;
class TextLookup;

namespace OpenAddress {

// Returns at once; the box, if any, comes within a few seconds, over
// `parent` while it exists. `text` outlives the answer.
void Open(QWidget* parent, const std::string& address, const TextLookup& text);

} // namespace OpenAddress
