// A game's evaluation as an SVG picture: White's expected score from 0 to 1
// over the game's positions, the marked moves as dots, written as plain SVG
// that a browser or an image viewer opens without anything else.
#pragma once

#include <cstddef>
#include <string>

#include "front/game_analysis.h"
#include "front/pgn_game.h"

// The picture of the annotated game: one point of the curve a position, one
// dot a marked move, its players and result in the title.
std::string game_graph(const PgnGame& game, const GameAnalysis& analysis);

// "0007-Anna_Smith-Ben_Jones.svg": the game's number in the input, then its
// players in letters, digits, '.' and '-' with '_' for the rest.
std::string graph_file_name(size_t number, const PgnGame& game);
