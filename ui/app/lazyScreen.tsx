// Screens the first view does not need (the library, the settings) live in
// their own chunks, so the page that opens today's
// note parses only the editor. Each chunk is fetched when its screen is first
// shown, or earlier while the page is idle after its first paint; once
// fetched, the screen renders at once, with no fallback frame.
import { type ComponentType, lazy, type ReactElement, Suspense, useEffect } from "react";

export interface LazyScreen<P extends object> {
  (props: P): ReactElement;
  preload(): Promise<unknown>;
}

const screens: { preload(): Promise<unknown> }[] = [];

// Every screen made so far, fetched: tests that drive the page step by step
// start from a page whose screens are all at hand.
export function preloadAllScreens(): Promise<unknown> {
  return Promise.all(screens.map((screen) => screen.preload()));
}

export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (component) => (loaded = component),
      (failure) => {
        // A failed fetch may be tried again the next time the screen shows.
        loading = null;
        throw failure;
      },
    ));
  const Deferred = lazy(async () => ({ default: await preload() }));
  const Screen = (props: P) => {
    const Loaded = loaded;
    if (Loaded) return <Loaded {...props} />;
    return (
      <Suspense fallback={null}>
        <Deferred {...props} />
      </Suspense>
    );
  };
  const screen = Object.assign(Screen, { preload });
  screens.push(screen);
  return screen;
}

// Fetches the screens once the page has painted and has nothing else to do.
export function usePreloadWhenIdle(screens: readonly { preload(): Promise<unknown> }[]): void {
  useEffect(() => {
    const run = () => {
      for (const screen of screens) screen.preload().catch(() => undefined);
    };
    if (typeof window.requestIdleCallback === "function") {
      const id = window.requestIdleCallback(run, { timeout: 2000 });
      return () => window.cancelIdleCallback(id);
    }
    const timer = window.setTimeout(run, 200);
    return () => window.clearTimeout(timer);
  }, []);
}
