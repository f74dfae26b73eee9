#pragma once
// Printing and removing nodes of the merge's documents whatever their depth:
// the text and the time stay linear in the nodes, and no walk recurses once
// per level.
#include <pugixml.hpp>

namespace stemlyx::merge {

// Deeper than this the layout stops: a node at this depth that has
// children is written on its own line, its subtree without line breaks or
// indentation.
inline constexpr unsigned kLayoutDepth = 32;

// The node as pugixml prints it at the depth with a tab for each level (UTF-8,
// the default format), but for the nodes below kLayoutDepth. A subtree
// that stays within that depth prints exactly as pugixml prints it.
void PrintNode(pugi::xml_node node, pugi::xml_writer& out, unsigned depth);

// Removes a child and everything below it, its deepest nodes first.
void RemoveSubtree(pugi::xml_node parent, pugi::xml_node child);

} // namespace stemlyx::merge
