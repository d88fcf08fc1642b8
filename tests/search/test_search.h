// A searcher of its own, with a table and a shared record, for tests that
// call the search, its rules or its memories directly.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include "front/info_lines.h"
#include "search/searcher.h"

struct TestSearch {
  TranspositionTable table;
  SearchSignals signals;
  SearchShared shared;
  std::unique_ptr<Searcher> searcher;
  std::unique_ptr<InfoLines> info;  // the lines a search reports, on standard output

  explicit TestSearch(uint64_t table_bytes = uint64_t(4) << 20) {
    table.resize(table_bytes);
    shared.table = &table;
    shared.signals = &signals;
    searcher = std::make_unique<Searcher>(0, shared);
    shared.searchers = {searcher.get()};
    info = std::make_unique<InfoLines>(std::cout, searcher->board, false);
    shared.reporter = info.get();
  }
};

// Says "stop" at the first look at the input for which `when` holds.
class StopWhen : public SearchInput {
 public:
  explicit StopWhen(std::function<bool()> when) : when_(std::move(when)) {}
  void poll(SearchSignals& signals) override {
    if (when_()) signals.stop = true;
  }

 private:
  std::function<bool()> when_;
};
