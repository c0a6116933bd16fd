// Reads the text of DOSBox's 80 x 25 text screen from a frame the emulator drew: each cell's lit
// pixels, compared with the cells of every printable character as the same engine draws them
// (screen_glyphs.js).
'use strict';

const kColumns = 80, kRows = 25;
// The cursor blinks in these pixel rows of its cell (measured), apart from every character.
const kCursorPixelRows = [13, 14];
const kUnknown = '\ufffd';

// The lit pixels of a cell, one number per pixel row. frame: {width, height, data} with four
// bytes (RGBA) per pixel; a pixel is lit when it is not black, the background that CLS leaves.
function cellPixels(frame, column, row) {
    const cellWidth = frame.width / kColumns, cellHeight = frame.height / kRows;
    const rows = [];
    for (let y = 0; y < cellHeight; ++y) {
        let bits = 0;
        for (let x = 0; x < cellWidth; ++x) {
            const at = ((row * cellHeight + y) * frame.width + column * cellWidth + x) * 4;
            bits = bits * 2 + (frame.data[at] || frame.data[at + 1] || frame.data[at + 2] ? 1 : 0);
        }
        rows.push(bits);
    }
    return rows;
}

function maskOf(pixels) {
    return pixels.map((bits) => bits.toString(16).padStart(3, '0')).join('');
}

function cellMask(frame, column, row) {
    return maskOf(cellPixels(frame, column, row));
}

// The screen's rows, without trailing blanks. A cell that shows no known character is read
// again without the cursor's pixel rows, and reads as U+FFFD when that fails too.
function screenRows(frame, font) {
    if (frame.width !== font.width || frame.height !== font.height) {
        throw new Error(`the screen is ${frame.width} x ${frame.height} pixels, the characters ` +
                        `were read from one of ${font.width} x ${font.height}: not the same mode`);
    }
    const rows = [];
    for (let row = 0; row < kRows; ++row) {
        let text = '';
        for (let column = 0; column < kColumns; ++column) {
            const pixels = cellPixels(frame, column, row);
            const withoutCursor = pixels.map((bits, y) => kCursorPixelRows.includes(y) ? 0 : bits);
            text += font.glyphs[maskOf(pixels)] || font.glyphs[maskOf(withoutCursor)] || kUnknown;
        }
        rows.push(text.trimEnd());
    }
    return rows;
}

module.exports = {cellMask, screenRows, kColumns, kRows};
