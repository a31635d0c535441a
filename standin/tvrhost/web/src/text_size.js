// The height on screen, in pixels, under which a label cannot be read and is drawn as lines
// through its rows of text, which look the same at that size (small_text_scene.js): a large
// drawing seen whole has tens of thousands of such labels, whose glyphs would be most of its
// triangles. A label's glyphs are made once the view shows it at this height or more
// (small_labels.js).
export const MIN_TEXT_PIXELS = 1.5
