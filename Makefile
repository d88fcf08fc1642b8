# Builds the Release engine through CMake and puts it at ./$(EXE), the way
# testing frameworks such as OpenBench build engines: `make EXE=name [CXX=...]`.
# It has its own build directory and needs no GoogleTest.
EXE ?= kelvarin
BUILD_DIR ?= build-make

# make's own default CXX is g++, which a machine with clang alone lacks: the
# compiler goes to CMake only when it was asked for, on the command line or in
# the environment, and CMake finds one otherwise.
ifneq ($(filter command line environment,$(origin CXX)),)
COMPILER_OPTION = -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all clean

all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVARIN_TESTS=OFF $(COMPILER_OPTION)
	env -u MAKEFLAGS -u MAKELEVEL cmake --build $(BUILD_DIR) -j $(shell nproc) --target kelvarin
	cp $(BUILD_DIR)/kelvarin $(EXE)

clean:
	rm -rf $(BUILD_DIR)
