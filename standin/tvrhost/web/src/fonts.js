// The page's fonts (subset_fonts.py cuts them), in the order they are tried. Each is loaded
// only when the drawing has a character that the ones before it lack: most drawings need only
// the first two.
export const FONTS = ["latin.ttf", "cjk.ttf", "cjk-2.ttf", "cjk-more.ttf", "latin-more.ttf"]
