// The headless xterm.js terminal as a child process of the tests: it reads
// requests on standard input and answers on standard output.
//
// A request is one command byte, a 4-byte big-endian length and that many
// bytes of payload:
//   F  bytes the program wrote, fed to the terminal
//   R  "columns rows": the terminal changes size
//   D  (empty) the screen once everything fed so far is processed:
//        S columns rows cursorX cursorY alternate(0/1) cursorVisible(0/1)
//        then one line a row, one field a cell, blank-separated:
//          width,fg,bg,flags,text   (text as hex of its UTF-8, "-" if none)
//        fg and bg: "d" default, "p<n>" palette index, "r<rrggbb>" direct
//        flags: b bold, i italic, u<n> underline style, k blink,
//               v inverse, s strike-through, h invisible, m dim ("-": none)
//        then a line "E"
//   A  (empty) what the terminal answered (to requests in the bytes fed),
//      since the last A: a line "A <hex>"
'use strict';

const { Terminal } = require('@xterm/headless');
const { Unicode11Addon } = require('@xterm/addon-unicode11');

const columns = parseInt(process.argv[2] || '80', 10);
const rows = parseInt(process.argv[3] || '25', 10);
const term = new Terminal({ cols: columns, rows: rows, allowProposedApi: true, scrollback: 0 });
// Widths as a current terminal has them (emoji two columns), as VS Code
// sets them up.
term.loadAddon(new Unicode11Addon());
term.unicode.activeVersion = '11';
let answers = '';
term.onData((data) => { answers += data; });
term.onBinary((data) => { answers += data; });

function hex(s) { return Buffer.from(s, 'utf8').toString('hex'); }

function colour(mode, value, isDefault, isRgb) {
  if (isDefault) return 'd';
  if (isRgb) return 'r' + value.toString(16).padStart(6, '0');
  return 'p' + value;
}

function flags(cell) {
  let f = '';
  if (cell.isBold()) f += 'b';
  if (cell.isItalic()) f += 'i';
  if (cell.isUnderline()) {
    // The style is not in the public interface; single when unknown.
    const ext = cell.extended;
    const style = ext && typeof ext.underlineStyle === 'number' && ext.underlineStyle > 0 ? ext.underlineStyle : 1;
    f += 'u' + style;
  }
  if (cell.isBlink()) f += 'k';
  if (cell.isInverse()) f += 'v';
  if (cell.isStrikethrough()) f += 's';
  if (cell.isInvisible()) f += 'h';
  if (cell.isDim()) f += 'm';
  return f || '-';
}

function dump() {
  const buffer = term.buffer.active;
  const core = term._core;
  const hidden = core && core.coreService ? core.coreService.isCursorHidden : false;
  const out = [];
  out.push(`S ${term.cols} ${term.rows} ${buffer.cursorX} ${buffer.cursorY} ${buffer.type === 'alternate' ? 1 : 0} ${hidden ? 0 : 1}`);
  const cell = buffer.getNullCell();
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    const fields = [];
    for (let x = 0; x < term.cols; x++) {
      if (!line || !line.getCell(x, cell)) {
        fields.push('1,d,d,-,20');
        continue;
      }
      const chars = cell.getChars();
      const fg = colour(cell.getFgColorMode(), cell.getFgColor(), cell.isFgDefault(), cell.isFgRGB());
      const bg = colour(cell.getBgColorMode(), cell.getBgColor(), cell.isBgDefault(), cell.isBgRGB());
      fields.push(`${cell.getWidth()},${fg},${bg},${flags(cell)},${chars.length ? hex(chars) : '-'}`);
    }
    out.push(fields.join(' '));
  }
  out.push('E');
  return out.join('\n') + '\n';
}

// Requests are handled one after another: a write completes (its callback
// runs) before the next request is looked at, so a dump sees every byte fed.
let pending = Buffer.alloc(0);
let busy = false;

function next() {
  if (busy || pending.length < 5) return;
  const length = pending.readUInt32BE(1);
  if (pending.length < 5 + length) return;
  const command = String.fromCharCode(pending[0]);
  const payload = pending.subarray(5, 5 + length);
  pending = pending.subarray(5 + length);
  busy = true;
  const done = () => { busy = false; next(); };
  switch (command) {
    case 'F':
      term.write(new Uint8Array(payload), done);
      return;
    case 'R': {
      const [c, r] = payload.toString().split(' ').map((v) => parseInt(v, 10));
      term.resize(c, r);
      term.write('', done);
      return;
    }
    case 'D':
      term.write('', () => process.stdout.write(dump(), done));
      return;
    case 'A':
      term.write('', () => {
        const a = answers;
        answers = '';
        process.stdout.write(`A ${hex(a) || '-'}\n`, done);
      });
      return;
    default:
      process.stderr.write(`screen.js: unknown request ${command}\n`);
      process.exit(2);
  }
}

process.stdin.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  next();
});
process.stdin.on('end', () => process.exit(0));
