import { useLayoutEffect, useRef, useState } from "react";

// The width each kind of chart was last drawn at, by its height. A chart starts at that width, so
// when its box has not changed (a revisit, the same screen drawn again) it is drawn once, instead
// of empty first and again once its box is measured.
const lastWidth = new Map<string, number>();

/** The width the box takes on screen, starting from the width this kind was last drawn at. */
export function useBoxWidth(key: string) {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(() => lastWidth.get(key) ?? 0);
  useLayoutEffect(() => {
    const box = ref.current;
    if (!box) return;
    const take = (w: number) => {
      const px = Math.floor(w);
      if (px <= 0) return;
      lastWidth.set(key, px);
      setWidth(px);
    };
    // The first chart of its kind measures before it paints; later ones are told by the observer.
    if (!lastWidth.has(key)) take(box.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const watch = new ResizeObserver((entries) => take(entries[entries.length - 1].contentRect.width));
    watch.observe(box);
    return () => watch.disconnect();
  }, [key]);
  return [ref, width] as const;
}
