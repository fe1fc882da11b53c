// A run code changed as a cheat or a slip would change it, for the builds to refuse:
//   node changed_run_code.cjs mistyped CODE   one character of its text changed (its check then fails)
//   node changed_run_code.cjs lowered CODE    its claimed tick lowered by 2 (the same parity: the
//                                             verifier sets the round up as it would for the code)
//                                             and its inputs cut to that many ticks, the payload's
//                                             check made again: a code that reads as whole, so that
//                                             only the plugin's playback can find it out
// Prints the changed code. The code given must be whole (its check right) and, to be lowered,
// claim more than two ticks; else exit 2. The
// payload is read as sandbox/runcode/run_code.h and input_packing.h lay it out: version byte,
// mode (zigzag varint), pack row byte, difficulty byte, ticks (varint), the random round's set-up
// (version 2: a byte, then nothing, the mode's drawn numbers of 2 bytes each, or a varint count
// and the bytes drawn; version 1: a varint count and the bytes), then the inputs in groups of
// ticks that hold the same steps.
'use strict';

const prefix = 'qlmrun.';
const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function refuse(why) {
  console.error('changed_run_code: ' + why);
  process.exit(2);
}

function payloadOf(code) {
  if (!code.startsWith(prefix)) refuse('not a run code: ' + code);
  const bytes = Buffer.from(code.slice(prefix.length), 'base64url');
  if (bytes.length < 5) refuse('too short to be a run code: ' + code);
  const payload = bytes.subarray(0, bytes.length - 4);
  if (crc32(payload) !== bytes.readUInt32LE(bytes.length - 4)) refuse('its check does not match: ' + code);
  return payload;
}

function armour(payload) {
  const check = Buffer.alloc(4);
  check.writeUInt32LE(crc32(payload));
  return prefix + Buffer.concat([payload, check]).toString('base64url');
}

function readVarint(bytes, at) {
  let value = 0;
  let scale = 1;
  for (;;) {
    if (at >= bytes.length) refuse('a varint runs past the payload');
    const b = bytes[at++];
    value += (b & 0x7f) * scale;
    scale *= 128;
    if ((b & 0x80) === 0) return [value, at];
  }
}

function varint(value) {
  const out = [];
  for (; value >= 128; value = Math.floor(value / 128)) out.push((value % 128) | 0x80);
  out.push(value);
  return Buffer.from(out);
}

// Where the set-up that begins at `at` ends. Endless Random (mode 1) draws six numbers, the other
// random modes three (sandbox/game/random_draws.h).
function setUpEnd(payload, mode, at) {
  const version = payload[0];
  if (version === 2) {
    if (at >= payload.length) refuse('the payload ends before its set-up');
    const kind = payload[at++];
    if (kind === 0) return at;
    if (kind === 1) return at + 2 * (mode === 1 ? 6 : 3);
    if (kind !== 2) refuse('a set-up of no known kind: ' + kind);
  } else if (version !== 1) {
    refuse('a run code of format version ' + version);
  }
  const [count, afterCount] = readVarint(payload, at);
  return afterCount + count;
}

function mistyped(code) {
  payloadOf(code);
  const at = prefix.length + Math.floor((code.length - prefix.length) / 2);
  const next = alphabet[(alphabet.indexOf(code[at]) + 1) % alphabet.length];
  return code.slice(0, at) + next + code.slice(at + 1);
}

// The inputs' groups as [steps, count]: a byte with each axis's 2-bit code (0 the last step,
// 1 zero, 2 the last negated, 3 a zigzag varint of the difference follows) and in its top 2 bits
// the count (0: a varint of the count less 4 follows the differences).
function unpackInputs(bytes, at) {
  const groups = [];
  let last = [0, 0, 0];
  while (at < bytes.length) {
    const group = bytes[at++];
    const steps = [0, 0, 0];
    for (let axis = 0; axis < 3; axis++) {
      const how = (group >> (2 * axis)) & 3;
      if (how === 0) steps[axis] = last[axis];
      if (how === 2) steps[axis] = -last[axis];
      if (how === 3) {
        let delta;
        [delta, at] = readVarint(bytes, at);
        steps[axis] = last[axis] + (delta % 2 ? -(delta + 1) / 2 : delta / 2);
      }
    }
    let count = group >> 6;
    if (count === 0) {
      [count, at] = readVarint(bytes, at);
      count += 4;
    }
    groups.push([steps, count]);
    last = steps;
  }
  return groups;
}

function packInputs(groups) {
  const out = [];
  let last = [0, 0, 0];
  for (const [steps, count] of groups) {
    const how = steps.map((step, axis) =>
      step === last[axis] ? 0 : step === 0 ? 1 : step === -last[axis] ? 2 : 3);
    out.push(how.reduce((group, code, axis) => group | (code << (2 * axis)), count <= 3 ? count << 6 : 0));
    steps.forEach((step, axis) => {
      if (how[axis] === 3) {
        const delta = step - last[axis];
        out.push(...varint(delta < 0 ? -2 * delta - 1 : 2 * delta));
      }
    });
    if (count > 3) out.push(...varint(count - 4));
    last = steps;
  }
  return Buffer.from(out);
}

// The first `ticks` ticks of the groups.
function firstTicks(groups, ticks) {
  const kept = [];
  for (const [steps, count] of groups) {
    if (ticks <= 0) break;
    kept.push([steps, Math.min(count, ticks)]);
    ticks -= count;
  }
  return kept;
}

function lowered(code) {
  const payload = payloadOf(code);
  const [zigzagMode, afterMode] = readVarint(payload, 1);
  const mode = zigzagMode % 2 ? -(zigzagMode + 1) / 2 : zigzagMode / 2;
  const ticksAt = afterMode + 2;
  const [ticks, afterTicks] = readVarint(payload, ticksAt);
  if (ticks <= 2) refuse('a claim of tick ' + ticks + ' cannot be lowered by two');
  const claimed = ticks - 2;
  const inputsAt = setUpEnd(payload, mode, afterTicks);
  const inputs = unpackInputs(payload, inputsAt);
  // Read right, they pack again as they came.
  if (inputs.reduce((sum, [, count]) => sum + count, 0) !== ticks ||
      !packInputs(inputs).equals(payload.subarray(inputsAt))) {
    refuse('its inputs do not read as ' + ticks + ' ticks: ' + code);
  }
  return armour(Buffer.concat([payload.subarray(0, ticksAt), varint(claimed), payload.subarray(afterTicks, inputsAt),
    packInputs(firstTicks(inputs, claimed))]));
}

const [how, code] = process.argv.slice(2);
const changes = {mistyped, lowered};
if (!changes[how] || !code) refuse('usage: node changed_run_code.cjs mistyped|lowered CODE');
console.log(changes[how](code.trim()));
