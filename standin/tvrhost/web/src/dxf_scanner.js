// The reader of group codes and values that dxf-viewer's DXF parser uses in the bundle, in place
// of its DxfArrayScanner (dxf_viewer_build.mjs makes the swap): it reads the DXF file's UTF-8
// bytes where they lie instead of an array of the lines of its text. Splitting a large drawing
// into lines made a string of every line, group codes included, and collecting them was most of
// the time spent parsing; decoding the whole file into one text took a good part of the rest (a
// single Chinese character makes all of it a string of two bytes a character).
// It reads the same groups: a group code as parseInt reads its line, a value with
// DxfArrayScanner's own parseGroupValue, lines ending at \n or \r\n. A value is made a string
// only when parseGroupValue needs one: a number in its plain form (digits, a sign, a point, as
// DXF writers write them) is read from the bytes. A string that comes again and again (an entity
// type, a layer, a subclass marker) is made once. Given a text rather than bytes (as
// DxfParser.parseSync is), it reads the text's UTF-8 encoding. A file with a \r alone as a line
// end, which the original also splits at, is handed to the original.
import DxfArrayScanner, {parseGroupValue} from "dxf-viewer/src/parser/DxfArrayScanner.js"

// Group starts remembered for rewind(): the parser steps back one group at a time.
const HISTORY = 16
const LF = 10, CR = 13, SPACE = 32, MINUS = 45, POINT = 46, ZERO = 48, NINE = 57

// The group codes whose values parseGroupValue reads with parseFloat and with parseInt.
const REAL = 1, INTEGER = 2
const numberKinds = new Uint8Array(1072)
for (const [kind, first, last] of [[REAL, 10, 59], [INTEGER, 60, 99], [REAL, 110, 149],
    [INTEGER, 160, 179], [REAL, 210, 239], [INTEGER, 270, 289], [INTEGER, 370, 389],
    [INTEGER, 400, 409], [INTEGER, 420, 429], [INTEGER, 440, 459], [REAL, 460, 469],
    [REAL, 1010, 1059], [INTEGER, 1060, 1071]]) {
    numberKinds.fill(kind, first, last + 1)
}
// 10 ** n, exactly, for every n up to 15.
const POWERS = Array.from({length: 16}, (_, n) => 10 ** n)

// Strings made once (see _string): a slot per hash of their bytes, the last one made there.
const KEPT = 4096, KEPT_LENGTH = 32

// A file's text, as TextDecoder makes it, has no byte order mark at its start; a line's bytes
// are decoded as they are, so a line that starts with U+FEFF keeps it as it does in that text.
const utf8 = new TextDecoder()
const utf8Line = new TextDecoder("utf-8", {ignoreBOM: true})
const BOM = [0xEF, 0xBB, 0xBF]

export default function DxfTextScanner(source) {
    const bytes = typeof source === "string" ? new TextEncoder().encode(source) : source
    // A file with a carriage return alone as a line end is read as the original reads it.
    for (let at = bytes.indexOf(CR); at >= 0; at = bytes.indexOf(CR, at + 1)) {
        if (bytes[at + 1] !== LF) {
            const text = typeof source === "string" ? source : utf8.decode(source)
            return new DxfArrayScanner(text.split(/\r\n|\r|\n/g))
        }
    }
    this._bytes = bytes
    this._at = BOM.every((b, i) => bytes[i] === b) ? BOM.length : 0
    this._eof = false
    this._starts = new Array(HISTORY).fill(this._at)
    this._read = 0
    this._kept = new Array(KEPT).fill("")
    this.lastReadGroup = undefined
}

// The end of the line that starts at `from`: the index of its \n (or \r\n), or -1 for the last.
DxfTextScanner.prototype._lineEnd = function(from) {
    const bytes = this._bytes
    const length = bytes.length
    let i = from
    while (i < length && bytes[i] !== LF) i++
    return i < length ? i : -1
}

// The line from `from` to its end `end` (from _lineEnd), without its \r, as a string.
DxfTextScanner.prototype._line = function(from, end) {
    const bytes = this._bytes
    const last = end < 0 ? bytes.length : end
    return this._string(from, last > from && bytes[last - 1] === CR ? last - 1 : last)
}

// The bytes from `from` to `to` decoded. A short string of ASCII is made from its bytes, or is the
// same string as the last one made of the same bytes.
DxfTextScanner.prototype._string = function(from, to) {
    const bytes = this._bytes
    const length = to - from
    if (length > KEPT_LENGTH) return utf8Line.decode(bytes.subarray(from, to))
    let hash = length
    for (let i = from; i < to; i++) {
        const b = bytes[i]
        if (b >= 0x80) return utf8Line.decode(bytes.subarray(from, to))
        hash = Math.imul(hash ^ b, 0x01000193)
    }
    const slot = (hash ^ (hash >>> 15)) & (KEPT - 1)
    const kept = this._kept[slot]
    if (kept.length === length) {
        let same = true
        for (let i = 0; i < length && same; i++) same = kept.charCodeAt(i) === bytes[from + i]
        if (same) return kept
    }
    const made = String.fromCharCode.apply(null, bytes.subarray(from, to))
    this._kept[slot] = made
    return made
}

// The number on the line from `from` to `end` when it has the plain form: spaces, an optional
// minus sign, at most 15 digits with (for a real) a decimal point among or after them, spaces,
// the line end. Otherwise undefined, and parseGroupValue reads the line's string. Such a number
// is its digits as an integer, exact under 2 ** 53, divided by a power of ten, exact too: one
// division, rounded as parseFloat rounds the decimal number, to the same double.
DxfTextScanner.prototype._plainNumber = function(from, end, real) {
    const bytes = this._bytes
    let i = from
    while (bytes[i] === SPACE) i++
    const negative = bytes[i] === MINUS
    if (negative) i++
    let digits = 0, decimals = 0, m = 0
    for (let b = bytes[i]; b >= ZERO && b <= NINE; b = bytes[++i]) {
        m = m * 10 + (b - ZERO)
        digits++
    }
    if (bytes[i] === POINT && real) {
        for (let b = bytes[++i]; b >= ZERO && b <= NINE; b = bytes[++i]) {
            m = m * 10 + (b - ZERO)
            digits++
            decimals++
        }
    }
    while (bytes[i] === SPACE) i++
    if (bytes[i] === CR) i++
    if (i !== end || digits === 0 || digits > 15) return undefined
    const value = m / POWERS[decimals]
    return negative ? -value : value
}

// The group at `at`: {code, value, next} (next: where the group after it starts).
/** @returns {{code: number, value: any, next: number}} */
DxfTextScanner.prototype._group = function(at) {
    const codeEnd = this._lineEnd(at)
    const code = this._code(at, codeEnd)
    if (isNaN(code)) {
        throw new Error("Cannot parse group code: " + this._line(at, codeEnd))
    }
    const valueStart = codeEnd + 1
    const valueEnd = this._lineEnd(valueStart)
    const last = valueEnd < 0 ? this._bytes.length : valueEnd
    const kind = code >= 0 && code < numberKinds.length ? numberKinds[code] : 0
    let value = kind === 0 ? undefined : this._plainNumber(valueStart, last, kind === REAL)
    if (value === undefined) value = parseGroupValue(code, this._line(valueStart, valueEnd))
    return {code, value, next: last + 1}
}

// The group code on the line from `at` to `end`, as parseInt reads it; plain digits, the usual
// case, are read without making a string of them.
DxfTextScanner.prototype._code = function(at, end) {
    const bytes = this._bytes
    let i = at
    while (bytes[i] === SPACE) i++
    let code = 0, digits = 0
    for (let b = bytes[i]; b >= ZERO && b <= NINE; b = bytes[++i]) {
        code = code * 10 + b - ZERO
        digits++
    }
    while (bytes[i] === SPACE) i++
    if (bytes[i] === CR) i++
    return digits > 0 && digits < 10 && i === end ? code : parseInt(this._line(at, end))
}

// Throws the original's error when no group is left to read.
DxfTextScanner.prototype._expectMore = function() {
    if (!this.hasNext()) {
        if (!this._eof) {
            throw new Error("Unexpected end of input: EOF group not read before end of file. " +
                            "Ended on code " + this._line(this._at, this._lineEnd(this._at)))
        }
        throw new Error("Cannot call 'next' after EOF group has been read")
    }
}

DxfTextScanner.prototype.next = function() {
    this._expectMore()
    const {code, value, next} = this._group(this._at)
    this._starts[this._read++ % HISTORY] = this._at
    this._at = next
    const group = {code, value}
    if (code === 0 && value === "EOF") {
        this._eof = true
    }
    this.lastReadGroup = group
    return group
}

DxfTextScanner.prototype.peek = function() {
    this._expectMore()
    const {code, value} = this._group(this._at)
    return {code, value}
}

DxfTextScanner.prototype.rewind = function(numberOfGroups) {
    numberOfGroups = numberOfGroups || 1
    if (numberOfGroups > Math.min(this._read, HISTORY)) {
        throw new Error("cannot step back " + numberOfGroups + " groups")
    }
    this._read -= numberOfGroups
    this._at = this._starts[this._read % HISTORY]
}

// As the original: two more lines to read, and the EOF group not read yet.
DxfTextScanner.prototype.hasNext = function() {
    return !this._eof && this._at <= this._bytes.length && this._lineEnd(this._at) >= 0
}

DxfTextScanner.prototype.isEOF = function() {
    return this._eof
}
