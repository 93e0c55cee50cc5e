#include "controls/text_wrap.h"

#include "core/utf8.h"
#include "gpi/graphemes.h"
#include "gpi/text.h"

namespace pm {

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Splits a word too wide for a line into pieces that fit, between the
// characters a reader sees (a letter keeps its marks); the last piece is
// left in `rest` so that following words may join it.
void break_word(const std::string& word, int max_width, const Text_measure& measure,
                std::vector<std::string>& lines, std::string& rest) {
  std::string piece;
  const std::vector<size_t> starts = text::grapheme_starts(word);
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : word.size();
    std::string unit = word.substr(starts[k], end - starts[k]);
    std::string next = piece + unit;
    if (!piece.empty() && measure(next) > max_width) {
      lines.push_back(piece);
      piece = std::move(unit);
    } else {
      piece = std::move(next);
    }
  }
  rest = piece;
}

// Each line is laid out on its own; a line of a right-to-left paragraph
// that begins with a left-to-right word (or the other way round) is led by
// a mark of the paragraph's direction, so it reads as the paragraph does.
void lead_with_paragraph_direction(const std::string& para, std::vector<std::string>& lines,
                                   size_t first) {
  if (lines.size() - first < 2) return;
  const bool rtl = text::right_to_left(para);
  for (size_t i = first; i < lines.size(); ++i)
    if (text::right_to_left(lines[i]) != rtl) lines[i].insert(0, rtl ? "\u200f" : "\u200e");
}

void wrap_paragraph(const std::string& para, int max_width, const Text_measure& measure,
                    std::vector<std::string>& lines) {
  const size_t first = lines.size();
  std::string line;
  size_t i = 0;
  while (i < para.size()) {
    while (i < para.size() && is_space(para[i])) ++i;
    size_t end = i;
    while (end < para.size() && !is_space(para[end])) ++end;
    if (end == i) break;
    std::string word = para.substr(i, end - i);
    i = end;
    std::string joined = line.empty() ? word : line + " " + word;
    if (measure(joined) <= max_width) {
      line = std::move(joined);
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (measure(word) <= max_width) line = std::move(word);
    else break_word(word, max_width, measure, lines, line);
  }
  lines.push_back(line);
  lead_with_paragraph_direction(para, lines, first);
}

}  // namespace

size_t utf8_unit_length(const std::string& s, size_t i) {
  size_t end = i;
  utf8::next(s, end);
  return end - i;
}

std::vector<std::string> wrap_text(const std::string& text, int max_width,
                                   const Text_measure& measure) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t nl = text.find('\n', at);
    std::string para = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    wrap_paragraph(para, max_width, measure, lines);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return lines;
}

std::string cut_with_ellipsis(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  for (size_t start : text::grapheme_starts(text)) {
    if (start > max_bytes) break;
    end = start;
  }
  return text.substr(0, end) + kEllipsis;
}

}  // namespace pm
