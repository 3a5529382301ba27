/**
 * Catches a fault inside one screen and offers to try again, so the sidebar and the other
 * screens stay usable. Going to another address clears it (the boundary is keyed by route).
 */
import { Component, type ReactNode } from "react";
import { Button, EmptyState, failureOf } from "@/ui";

interface Props {
  name: string;
  children?: ReactNode;
}

export class RouteBoundary extends Component<Props, { error: unknown }> {
  state = { error: null as unknown };

  static getDerivedStateFromError(error: unknown) {
    return { error };
  }

  render() {
    if (this.state.error == null) return this.props.children;
    const { text, detail } = failureOf(this.state.error);
    return (
      <div data-testid={`screen-failed-${this.props.name}`}>
        <EmptyState
          title="This screen ran into a problem"
          action={<Button onClick={() => this.setState({ error: null })}>Try again</Button>}
        >
          {text}
          {detail && (
            <details className="mt-1 text-[12px]">
              <summary className="cursor-pointer select-none">Details</summary>
              {detail}
            </details>
          )}
        </EmptyState>
      </div>
    );
  }
}
