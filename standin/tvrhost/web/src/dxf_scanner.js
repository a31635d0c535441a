// The reader of group codes and values that dxf-viewer's DXF parser uses in the bundle, in place
// of its DxfArrayScanner (dxf_viewer_patches.mjs makes the swap): it reads the DXF text where it
// lies instead of from an array of its lines. Splitting a large drawing into lines made a string
// of every line, group codes included, and collecting them was most of the time spent parsing.
// It reads the same groups: a group code as parseInt reads its line, a value with
// DxfArrayScanner's own parseGroupValue, lines ending at \n or \r\n; a text with a \r alone
// as a line end, which the original also splits at, is handed to the original.
import DxfArrayScanner, {parseGroupValue} from "dxf-viewer/src/parser/DxfArrayScanner.js"

// Group starts remembered for rewind(): the parser steps back one group at a time.
const HISTORY = 16

export default function DxfTextScanner(text) {
    // A file with a carriage return alone as a line end is read as the original reads it.
    if (/\r(?!\n)/.test(text)) return new DxfArrayScanner(text.split(/\r\n|\r|\n/g))
    this._text = text
    this._at = 0
    this._eof = false
    this._starts = new Array(HISTORY).fill(0)
    this._read = 0
    this.lastReadGroup = undefined
}

// The end of the line that starts at `from`: the index of its \n (or \r\n), or -1 for the last.
DxfTextScanner.prototype._lineEnd = function(from) {
    return this._text.indexOf("\n", from)
}

DxfTextScanner.prototype._line = function(from, end) {
    const last = end < 0 ? this._text.length : end
    return this._text.slice(from, last > from && this._text.charCodeAt(last - 1) === 13 ? last - 1 : last)
}

// The group at `at`: {code, value, next} (next: where the group after it starts).
DxfTextScanner.prototype._group = function(at) {
    const text = this._text
    const codeEnd = this._lineEnd(at)
    const code = this._code(at, codeEnd)
    if (isNaN(code)) {
        throw new Error("Cannot parse group code: " + this._line(at, codeEnd))
    }
    const valueStart = codeEnd + 1
    const valueEnd = this._lineEnd(valueStart)
    const value = parseGroupValue(code, this._line(valueStart, valueEnd))
    return {code, value, next: valueEnd < 0 ? text.length + 1 : valueEnd + 1}
}

// The group code on the line from `at` to `end`, as parseInt reads it; plain digits, the usual
// case, are read without making a string of them.
DxfTextScanner.prototype._code = function(at, end) {
    const text = this._text
    let i = at
    while (text.charCodeAt(i) === 32) i++
    let code = 0, digits = 0
    for (let c = text.charCodeAt(i); c >= 48 && c <= 57; c = text.charCodeAt(++i)) {
        code = code * 10 + c - 48
        digits++
    }
    while (text.charCodeAt(i) === 32) i++
    if (text.charCodeAt(i) === 13) i++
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
    return !this._eof && this._at <= this._text.length && this._lineEnd(this._at) >= 0
}

DxfTextScanner.prototype.isEOF = function() {
    return this._eof
}
