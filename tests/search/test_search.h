// A searcher of its own, with a table and a shared record, for tests that
// call the search, its rules or its memories directly.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include "front/info_lines.h"
#include "front/output.h"
#include "search/searcher.h"

struct TestSearch {
  TranspositionTable table;
  SearchShared shared;
  std::unique_ptr<Searcher> searcher;
  UciOutput out{std::cout};
  std::unique_ptr<InfoLines> info;  // the lines a search reports, on standard output

  explicit TestSearch(uint64_t table_bytes = uint64_t(4) << 20) {
    table.resize(table_bytes);
    shared.table = &table;
    searcher = std::make_unique<Searcher>(0, shared);
    shared.searchers = {searcher.get()};
    info = std::make_unique<InfoLines>(out, searcher->board);
    shared.reporter = info.get();
  }
};

// Hands the reports on, and says "stop" after the first one past which
// `when` holds: the search ends at its next look at its limits.
class StopWhen final : public SearchReporter {
 public:
  StopWhen(SearchReporter& reports, SearchSignals& signals, std::function<bool()> when)
      : reports_(reports), signals_(signals), when_(std::move(when)) {}

  void line(const LineReport& report) override {
    reports_.line(report);
    check();
  }
  void counts(const SearchCounts& counts) override { reports_.counts(counts); }
  void current_move(const CurrentMoveReport& report) override {
    reports_.current_move(report);
    check();
  }
  void no_move(bool checkmated) override { reports_.no_move(checkmated); }
  void best_move(Move best, Move ponder) override { reports_.best_move(best, ponder); }

 private:
  void check() {
    if (when_()) signals_.request_stop();
  }

  SearchReporter& reports_;
  SearchSignals& signals_;
  std::function<bool()> when_;
};
