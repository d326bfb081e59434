#pragma once

// The stroke parameters an editable stroke is painted with, as the painter
// keeps them before a stroke repaint. Holds nothing until the stroke editor
// defines them.
struct EditorPathPaintParams
{
};
