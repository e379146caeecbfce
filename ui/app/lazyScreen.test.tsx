import { act, render, screen } from "@testing-library/react";
import { lazyScreen } from "./lazyScreen";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

const Greeting = ({ name }: { name: string }) => <p>Hello {name}</p>;

test("a screen shows nothing until its chunk arrives, then shows with its props", async () => {
  const chunk = deferred<typeof Greeting>();
  const Screen = lazyScreen(() => chunk.promise);
  render(<Screen name="Ada" />);
  expect(screen.queryByText("Hello Ada")).toBeNull();
  await act(async () => chunk.resolve(Greeting));
  expect(screen.getByText("Hello Ada")).toBeTruthy();
});

test("a preloaded screen renders in the first frame and its chunk is fetched once", async () => {
  let fetches = 0;
  const Screen = lazyScreen(async () => {
    fetches++;
    return Greeting;
  });
  await Promise.all([Screen.preload(), Screen.preload()]);
  render(<Screen name="Lin" />);
  expect(screen.getByText("Hello Lin")).toBeTruthy();
  expect(fetches).toBe(1);
});

test("a chunk that failed to arrive is fetched again on the next try", async () => {
  let fetches = 0;
  const Screen = lazyScreen(async () => {
    fetches++;
    if (fetches === 1) throw new Error("offline");
    return Greeting;
  });
  await expect(Screen.preload()).rejects.toThrow("offline");
  await Screen.preload();
  render(<Screen name="Kim" />);
  expect(screen.getByText("Hello Kim")).toBeTruthy();
  expect(fetches).toBe(2);
});
