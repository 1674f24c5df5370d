#pragma once
// The unit's live page: one self-contained HTML text (its style and script
// inline, nothing fetched from elsewhere) that reads the JSON paths once and
// then follows /api/stream. Its source is LivePage.html, built in.
const char* LivePageHtml();
