/*
 * Holds the whole page as one string: markup, styles and a script that fetches api/units at once
 * and then every 500 ms. Each refresh builds new tiles from the reply and swaps them in, keeping
 * the server's order, so no tile is carried over to the next refresh. A tile's class is the unit's
 * state word, so the words from StateName, the style rules and stateWords have to agree. If a
 * refresh fails, the clock gives way to "Overview not reachable".
 */
#include "plant/PlantPage.h"

namespace {

// The units' words reach the page as text only (textContent), never as markup.
constexpr std::string_view Page = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quenmark plant</title>
<style>
  :root { --bg: #c8c8c8; --tile: #e4e4e4; --text: #202020; --muted: #5a5a5a;
          --alarm: #b00000; --warn: #c88a00; --off: #3a3a3a; }
  * { box-sizing: border-box; }
  body { margin: 0; font-family: sans-serif; background: var(--bg); color: var(--text); }
  header { display: flex; justify-content: space-between; align-items: baseline;
           padding: 8px 12px; background: #b0b0b0; }
  header h1 { font-size: 1.2rem; margin: 0; }
  #units { display: grid; gap: 10px; padding: 10px;
           grid-template-columns: repeat(auto-fill, minmax(min(100%, 300px), 1fr)); }
  .tile { background: var(--tile); border-left: 10px solid var(--muted); padding: 8px 10px; }
  .tile.offline { border-color: var(--off); background: #a8a8a8; }
  .tile.port_lost, .tile.silent { border-color: var(--warn); }
  .tile.alarm { border-color: var(--alarm); }
  .name { font-size: 1.3rem; font-weight: bold; }
  .state { font-weight: bold; margin: 2px 0 6px; }
  .tile.alarm .state { color: var(--alarm); }
  .alarms { color: var(--alarm); min-height: 1.2em; }
  table { width: 100%; border-collapse: collapse; }
  td { padding: 1px 0; }
  td.v { text-align: right; font-variant-numeric: tabular-nums; font-size: 1.1rem; }
  .age { color: var(--muted); font-size: 0.9rem; margin-top: 4px; }
  .stale td.v { color: var(--muted); }
</style>
</head>
<body>
<header><h1>Quenmark plant</h1><span id="clock"></span></header>
<main id="units"><p id="none">No unit has published yet.</p></main>
<script>
"use strict";
const stateWords = { offline: "Offline", port_lost: "Port lost", silent: "No report",
                     alarm: "Alarm", abnormal: "Recording", recording: "Recording" };
function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function decimals(resolution) {
  return resolution >= 1 ? 0 : Math.round(-Math.log10(resolution));
}
function age(seconds) {
  const s = Math.floor(seconds);
  if (s < 60) return s + " s";
  const two = (n) => String(n).padStart(2, "0");
  return two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60);
}
function since(iso) {
  return iso ? " since " + new Date(iso).toLocaleTimeString() : "";
}
function tile(u) {
  const t = el("section", "tile " + u.state);
  t.dataset.unit = u.unit;
  t.append(el("div", "name", u.unit));
  t.append(el("div", "state", (u.status === "online" ? "Online · " : "") + stateWords[u.state] + since(u.since)));
  const alarms = u.unacknowledged > 0
    ? u.unacknowledged + " unacknowledged: " + u.worst_alarm : "";
  t.append(el("div", "alarms", alarms));
  const table = el("table", u.state === "silent" || u.state === "port_lost" || u.state === "offline" ? "stale" : "");
  const fields = (u.meta && u.meta.values) || [];
  for (const f of fields) {
    const row = el("tr");
    const value = u.reading ? u.reading[f.field] : null;
    row.append(el("td", "", f.name));
    row.append(el("td", "v", value === null || value === undefined ? "–" : value.toFixed(decimals(f.resolution)) + " " + f.unit));
    row.dataset.field = f.field;
    table.append(row);
  }
  t.append(table);
  t.append(el("div", "age", u.age_seconds === null ? "No report yet" : "Last report " + age(u.age_seconds) + " ago"));
  return t;
}
async function refresh() {
  try {
    const reply = await fetch("api/units", { cache: "no-store" });
    const units = await reply.json();
    const main = document.getElementById("units");
    main.replaceChildren(...(units.length ? units.map(tile) : [el("p", "", "No unit has published yet.")]));
  } catch (e) {
    document.getElementById("clock").textContent = "Overview not reachable";
    return;
  }
  document.getElementById("clock").textContent = new Date().toLocaleTimeString();
}
refresh();
setInterval(refresh, 500);
</script>
</body>
</html>
)html";

} // namespace

// The script shows an age under a minute in seconds (59 gives "59 s") and a longer one as hours,
// minutes and seconds: 3725 gives "01:02:05". A value's decimals follow its field's resolution, so
// 0.01 gives two, and 1 or more gives none. Values turn grey in the silent, port_lost and offline
// states, as they are old readings then; a missing value shows as a dash.
std::string_view PlantPageHtml()
{
    // A view of a string literal, so it stays valid for the whole run and nothing is copied here.
    // The literal ends at the first )html" sequence, which therefore must not occur inside the
    // page.
    return Page;
}
