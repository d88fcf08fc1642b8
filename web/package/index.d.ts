// Types of the kelvarin package: a UCI chess engine in a Worker.

export type Flavour = 'threads' | 'single';

export interface StartOptions {
  /** 'threads' needs SharedArrayBuffer (a cross-origin isolated page, or node); 'auto' (the default) picks it where it can. */
  flavour?: 'auto' | Flavour;
  /** In a browser: the URL under which dist/ lives; the package's own folder by default. */
  baseUrl?: string | URL;
  /** The engine's command line, as natively: ['bench'] runs the bench and ends. */
  arguments?: string[];
  /** Where the engine's standard error goes; console.error by default. */
  onError?: (line: string) => void;
}

export interface Engine {
  /** The flavour started. */
  readonly flavour: Flavour;
  /** Hears every line the engine writes, in order (lines written before the first listener are kept for it); returns the unsubscribe function. */
  listen(listener: (line: string) => void): () => void;
  /** Sends one UCI line; a text of several lines is sent line by line. */
  send(text: string): void;
  /** No more input: as the end of standard input natively. */
  endInput(): void;
  /** Sends quit; resolves with the exit status once the engine has ended. */
  quit(): Promise<number | null>;
  /** Ends the engine at once. */
  terminate(): void;
  /** Resolves with the exit status (null when terminated) when the engine ends. */
  readonly exited: Promise<number | null>;
}

export function startEngine(options?: StartOptions): Promise<Engine>;
