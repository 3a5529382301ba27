import { act, fireEvent, render, screen } from "@testing-library/react";
import { FeedbackProvider, useConfirm, useToast, type ConfirmOptions } from "./feedback";

function Probe({ onAnswer, options }: { onAnswer?: (ok: boolean) => void; options?: ConfirmOptions }) {
  const toast = useToast();
  const confirm = useConfirm();
  return (
    <>
      <button onClick={() => toast("Saved")}>ok toast</button>
      <button onClick={() => toast("It failed", "err")}>err toast</button>
      <button onClick={() => toast("Prices couldn't be refreshed", "err", "Quotes: error sending request")}>detail toast</button>
      <button onClick={() => confirm(options ?? { title: "Delete it?", body: "It goes for good." }).then(onAnswer)}>ask</button>
    </>
  );
}

describe("toasts", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("a toast's detail waits behind Details, the one part that takes clicks, and stays twice as long", () => {
    render(
      <FeedbackProvider>
        <Probe />
      </FeedbackProvider>,
    );
    fireEvent.click(screen.getByText("detail toast"));
    const alert = screen.getByRole("alert");
    const details = alert.querySelector("details")!;
    expect(details.open).toBe(false);
    expect(details.className).toContain("pointer-events-auto");
    expect(alert.firstChild?.textContent).toBe("Prices couldn't be refreshed");
    fireEvent.click(screen.getByText("Details"));
    expect(screen.getByText("Quotes: error sending request")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(13_999));
    expect(screen.getByRole("alert")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  test("an ok toast lasts 3.5 s and an error toast 7 s, each on its own clock", () => {
    render(
      <FeedbackProvider>
        <Probe />
      </FeedbackProvider>,
    );
    fireEvent.click(screen.getByText("err toast"));
    act(() => vi.advanceTimersByTime(2_000));
    fireEvent.click(screen.getByText("ok toast"));
    fireEvent.click(screen.getByText("err toast"));
    expect(screen.getAllByText("It failed")).toHaveLength(2);
    expect(screen.getByRole("status")).toHaveTextContent("Saved");

    act(() => vi.advanceTimersByTime(3_499));
    expect(screen.getByText("Saved")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText("Saved")).toBeNull();

    act(() => vi.advanceTimersByTime(1_500)); // 7 s after the first error toast
    expect(screen.getAllByText("It failed")).toHaveLength(1);
    act(() => vi.advanceTimersByTime(2_000)); // 7 s after the second
    expect(screen.queryByText("It failed")).toBeNull();
  });
});

describe("timers after the provider is gone", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("unmounting clears the toasts' timers, and a toast asked for later starts none", () => {
    let toast: ReturnType<typeof useToast> = () => {};
    function Grab() {
      toast = useToast();
      return null;
    }
    const { unmount } = render(
      <FeedbackProvider>
        <Grab />
      </FeedbackProvider>,
    );
    act(() => toast("Saved"));
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
    // Work that ends after its screen closed still calls the toast it was given.
    toast("It failed", "err");
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("confirm", () => {
  const ask = async (options?: ConfirmOptions) => {
    const onAnswer = vi.fn();
    render(
      <FeedbackProvider>
        <Probe onAnswer={onAnswer} options={options} />
      </FeedbackProvider>,
    );
    fireEvent.click(screen.getByText("ask"));
    await screen.findByRole("dialog");
    return onAnswer;
  };

  test("the confirm button answers true; its default label is Confirm", async () => {
    const onAnswer = await ask();
    expect(screen.getByRole("dialog", { name: "Delete it?" })).toHaveTextContent("It goes for good.");
    fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
    await vi.waitFor(() => expect(onAnswer).toHaveBeenCalledWith(true));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test.each([
    ["Cancel", () => fireEvent.click(screen.getByRole("button", { name: "Cancel" }))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Close" }))],
    ["the backdrop", () => fireEvent.mouseDown(screen.getByRole("dialog").parentElement!)],
  ])("%s answers false", async (_, dismiss) => {
    const onAnswer = await ask();
    dismiss();
    await vi.waitFor(() => expect(onAnswer).toHaveBeenCalledWith(false));
  });

  test("a danger confirm takes its own label", async () => {
    await ask({ title: "Remove member?", confirm: "Remove", danger: true });
    expect(screen.getByRole("button", { name: "Remove" })).toHaveClass("bg-loss");
  });
});
