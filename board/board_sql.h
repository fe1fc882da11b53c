// The board's statements, the same for both storages but for how they name their parameters
// (SQLite's ?N, PostgreSQL's $N): each text here uses $N, and SQLite reads $N as a named
// parameter bound by position, which it numbers in the order they first appear. So every
// statement uses its parameters in order, each first appearing before any later one.
#pragma once

namespace board::sql {

inline constexpr char addPlayer[] =
    "INSERT INTO players (name, name_key, key_hash, created_ms) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (name_key) DO NOTHING RETURNING id";
inline constexpr char playerByKeyHash[] = "SELECT id, name, key_hash FROM players WHERE key_hash = $1";
inline constexpr char playerByName[] = "SELECT id, name FROM players WHERE name_key = $1";
inline constexpr char addRun[] =
    "INSERT INTO runs (player_id, mode, pack_row, difficulty, ticks, code, submitted_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
// A rank, a board's top and a player's bests come from the bests table each storage keeps as runs
// are added (one row per player, row and difficulty: the best run, ties to the earlier).
inline constexpr char rankOf[] =
    "SELECT COUNT(*) FROM bests WHERE pack_row = $1 AND difficulty = $2 AND ticks < $3 AND player_id <> $4";
inline constexpr char top[] =
    "SELECT p.name, b.run_id, b.ticks FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.pack_row = $1 AND b.difficulty = $2 ORDER BY b.ticks, b.run_id LIMIT $3";
inline constexpr char packTotals[] =
    "SELECT p.name, SUM(b.ticks) AS total FROM bests b JOIN players p ON p.id = b.player_id "
    "WHERE b.difficulty = $1 AND b.pack_row BETWEEN $2 AND $3 GROUP BY p.id, p.name HAVING COUNT(*) = $4 "
    "ORDER BY total, p.id LIMIT $5";
inline constexpr char runCode[] = "SELECT code FROM runs WHERE id = $1";
inline constexpr char bestsOf[] =
    "SELECT pack_row, difficulty, ticks, run_id FROM bests WHERE player_id = $1 ORDER BY difficulty, pack_row";

// PostgreSQL's: the transactions committed as of now, which any commit on the database changes.
inline constexpr char postgresChangeMark[] = "SELECT pg_current_snapshot()::text";
// SQLite's: a number that changes when another connection commits (this one's own are counted).
inline constexpr char sqliteChangeMark[] = "PRAGMA data_version";

}  // namespace board::sql
