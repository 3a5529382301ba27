/**
 * False until the screen's first frame has been painted. A holding's page
 * draws its frame and a loading state first and its tables and charts in the
 * task after, so a click shows the new screen at once rather than after the
 * whole page is laid out.
 */
import { useEffect, useState } from "react";
import { afterPaint } from "@/state/portfolioQueries";

export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let live = true;
    void afterPaint().then(() => {
      if (live) setPainted(true);
    });
    return () => {
      live = false;
    };
  }, []);
  return painted;
}
