# Builds the Release engine through CMake and puts it at ./$(EXE), the way
# testing frameworks such as OpenBench build engines: `make EXE=name [CXX=...]`.
# It has its own build directory and needs no GoogleTest.
EXE ?= kelvarin
BUILD_DIR ?= build-make

# make's own default CXX is g++, which a machine with clang alone lacks, and
# CMake looks for no clang++-19, all that the set-up command installs: a CXX
# asked for on the command line or in the environment is used, else the one
# tools/compiler.sh picks, as tools/build.sh does.
ifneq ($(filter command line environment,$(origin CXX)),)
COMPILER := $(CXX)
else
COMPILER := $(shell tools/compiler.sh)
endif

.PHONY: all clean

all:
	@test -n "$(COMPILER)" || { echo "make: no C++ compiler found" >&2; exit 1; }
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVARIN_TESTS=OFF -DCMAKE_CXX_COMPILER=$(COMPILER)
	env -u MAKEFLAGS -u MAKELEVEL cmake --build $(BUILD_DIR) -j $(shell nproc) --target kelvarin
	cp $(BUILD_DIR)/kelvarin $(EXE)

clean:
	rm -rf $(BUILD_DIR)
